#pragma once

#include <signal.h>

namespace areaflag::platform {

// While it lives, SIGTERM and SIGHUP give the terminal on `fd` back before they end the
// program: colours reset and cursor shown, as at a normal end. Then the signal takes its
// default action, so whoever waits for the program still sees it ended by that signal.
// A signal that was ignored when this began (a run under nohup) stays ignored. One at a
// time; what was in force comes back at its end.
class TerminalGiveBackOnSignal {
  public:
    explicit TerminalGiveBackOnSignal(int fd);
    ~TerminalGiveBackOnSignal();
    TerminalGiveBackOnSignal(const TerminalGiveBackOnSignal&) = delete;
    TerminalGiveBackOnSignal& operator=(const TerminalGiveBackOnSignal&) = delete;

  private:
    struct sigaction before_[2];
    bool taken_[2] = {false, false};
};

}  // namespace areaflag::platform
