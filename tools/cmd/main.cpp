// areaflag-cmd: the small command interpreter that COMSPEC names on POSIX systems.
// It is started as `areaflag-cmd /C <command line>` and knows one command, COPY; asked
// with --help, -h, -?, /? or --version alone, it says what it is.
#include <unistd.h>

#include <csignal>
#include <string>

#include "copy_command.h"
#include "platform/posix/retry.h"
#include "usage.h"

namespace {

// What cannot be written (a closed pipe, a full disk) is dropped: the exit status says
// what happened all the same.
void WriteAll(const std::string& text) {
    areaflag::platform::posix::WriteFully(STDOUT_FILENO, text.data(), text.size());
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    // Past a file-size limit (ulimit -f) a write then fails with EFBIG, which the copy
    // reports as a full disk and cleans up after, instead of the signal ending the
    // program with its temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            tail += ' ';
        tail += argv[i];
    }
    switch (areaflag::cmd::HelpRequestOf(tail)) {
        case areaflag::cmd::HelpRequest::Usage:
            WriteAll(areaflag::cmd::UsageText());
            return 0;
        case areaflag::cmd::HelpRequest::Version:
            WriteAll(areaflag::cmd::VersionText());
            return 0;
        case areaflag::cmd::HelpRequest::None:
            break;
    }
    const std::string flag = argc > 1 ? argv[1] : "";
    if (flag != "/C" && flag != "/c") {
        WriteAll("Bad command or file name\n");
        return 1;
    }
    // The command line normally arrives as one argument; words given separately are
    // joined back with one blank each.
    std::string commandLine;
    for (int i = 2; i < argc; ++i) {
        if (i > 2)
            commandLine += ' ';
        commandLine += argv[i];
    }
    std::string out;
    const int status = areaflag::cmd::RunCommandLine(commandLine, out);
    WriteAll(out);
    return status;
}
