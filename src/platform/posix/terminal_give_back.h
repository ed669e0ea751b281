#pragma once

#include <signal.h>

namespace areaflag::platform {

// While it lives, SIGTERM and SIGHUP end the program with the run's ending words (see
// platform/ending_signals.h) on `fd`, the screen's descriptor. On a terminal (`rows` > 0,
// the screen's height) the terminal is first given back as at a normal end, colours reset
// and cursor shown, and the words stand on a fresh line below the screen's last row; on
// plain lines they are the last line. Then the signal takes its default action, so whoever
// waits for the program still sees it ended by that signal. A signal that was ignored when
// this began (a run under nohup) stays ignored. One at a time; what was in force comes
// back at its end.
class TerminalGiveBackOnSignal {
  public:
    TerminalGiveBackOnSignal(int fd, int rows);
    ~TerminalGiveBackOnSignal();
    TerminalGiveBackOnSignal(const TerminalGiveBackOnSignal&) = delete;
    TerminalGiveBackOnSignal& operator=(const TerminalGiveBackOnSignal&) = delete;

    // For plain lines: whether what was last written to `fd` may end within a line, so
    // that the words first end it. True from before a write until it has returned.
    static void NoteLineOpen(bool open);

  private:
    struct sigaction before_[2];
    bool taken_[2] = {false, false};
};

}  // namespace areaflag::platform
