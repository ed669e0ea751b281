#pragma once

// Runs the console probe (a program that starts the console as areaflag does and carries
// out the console operations named on its command line) in a pseudo-terminal.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "support/terminal_session.h"

namespace areaflag::testing {

inline SessionOptions ProbeOptions(std::initializer_list<std::string> operations) {
    SessionOptions options;
    options.argv.push_back(AREAFLAG_CONSOLE_PROBE);
    options.argv.insert(options.argv.end(), operations.begin(), operations.end());
    options.environment["TERM"] = "xterm";
    options.environment["LANG"] = "C.UTF-8";
    options.environment["LC_ALL"] = std::nullopt;
    options.environment["LC_CTYPE"] = std::nullopt;
    options.environment["COMSPEC"] = std::nullopt;
    return options;
}

// A session run from start to end.
struct FinishedRun {
    std::unique_ptr<TerminalSession> session;
    ExitResult result;
};

inline FinishedRun EndingOf(SessionOptions options) {
    FinishedRun run{std::make_unique<TerminalSession>(std::move(options)), {}};
    if (run.session->Start())
        run.result = run.session->Wait();
    return run;
}

// A stand-in for the command interpreter: it writes each of its arguments as one line
// into `log`, prints one line of its own and ends with the status in $INTERPRETER_EXIT.
inline std::string WriteRecordingInterpreter(const TempDir& dir) {
    const std::string path = dir.File("interpreter");
    WriteFile(path,
              "#!/bin/sh\n"
              ": > \"" +
                  dir.File("argv.log") +
                  "\"\n"
                  "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" +
                  dir.File("argv.log") +
                  "\"; done\n"
                  "printf 'interpreter output line\\n'\n"
                  "exit ${INTERPRETER_EXIT:-0}\n",
              true);
    return path;
}

}  // namespace areaflag::testing
