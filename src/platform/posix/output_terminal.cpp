/*
 * Tells whether standard output is a terminal and how wide it is; columns keeps its initial value
 * when the size query is skipped or fails.
 */
#include "platform/output_terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace areaflag::platform {

OutputTerminal StandardOutputTerminal() {
    OutputTerminal terminal;
    terminal.isTerminal = ::isatty(STDOUT_FILENO) == 1;
    struct winsize size {};
    if (terminal.isTerminal && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0)
        terminal.columns = size.ws_col;
    return terminal;
}

}  // namespace areaflag::platform
