#include "platform/standard_output.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/posix/retry.h"

namespace areaflag::platform {

// Every line gets its own end: "a" and "" give "a\n\n".
void WriteOutputLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    posix::WriteFully(STDOUT_FILENO, text.data(), text.size());
}

void WriteErrorLine(const std::string& line) {
    const std::string text = line + '\n';
    posix::WriteFully(STDERR_FILENO, text.data(), text.size());
}

OutputTerminal StandardOutputTerminal() {
    OutputTerminal terminal;
    terminal.isTerminal = ::isatty(STDOUT_FILENO) == 1;
    struct winsize size {};
    if (terminal.isTerminal && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0)
        terminal.columns = size.ws_col;
    return terminal;
}

}  // namespace areaflag::platform
