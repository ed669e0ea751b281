#include "platform/output_terminal.h"

#include "platform/win32/windows_api.h"

namespace areaflag::platform {

// Only a console has a screen buffer; a file, a pipe or NUL has none.
OutputTerminal StandardOutputTerminal() {
    OutputTerminal terminal;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_OUTPUT_HANDLE), &info))
        return terminal;
    terminal.isTerminal = true;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    if (columns > 0)
        terminal.columns = static_cast<std::size_t>(columns);
    return terminal;
}

}  // namespace areaflag::platform
