#include "platform/standard_output.h"

#include "platform/win32/windows_api.h"
#include "platform/win32/write_fully.h"

namespace areaflag::platform {

void WriteOutputLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    WriteToStandardHandle(STD_OUTPUT_HANDLE, text);
}

void WriteErrorLine(const std::string& line) {
    WriteToStandardHandle(STD_ERROR_HANDLE, line + "\r\n");
}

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
