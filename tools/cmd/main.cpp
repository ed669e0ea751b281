// areaflag-cmd: the small command interpreter that COMSPEC names on POSIX systems.
// It is started as `areaflag-cmd /C <command line>` and knows one command, COPY.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "copy_command.h"

namespace {

void WriteAll(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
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
