// The display on Win32: the process's console, drawn in frames only when standard error is
// that console, or plain lines on standard error where it is a file, a pipe or nothing (a
// scheduled job, 2>run.log, a service).
#include "platform/display.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/win32/console_screen.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/windows_api.h"
#include "platform/win32/write_fully.h"

namespace areaflag::platform {

namespace {

// Whether the handle is a console (asking its mode fails for anything else).
bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

// Standard error for plain lines: the bytes as they are (the console's OEM characters in a
// file read with that code page), CR LF per line end.
class ErrorStreamLines final : public PlainLineOutput {
  public:
    void AppendText(std::string& out, const unsigned char* bytes, std::size_t count) override {
        out.append(reinterpret_cast<const char*>(bytes), count);
    }
    std::string_view LineEnd() const override { return "\r\n"; }
    void Write(const std::string& bytes) override {
        WriteToStandardHandle(STD_ERROR_HANDLE, bytes);
    }
};

}  // namespace

OpenedScreen OpenScreen() {
    OpenedScreen opened;
    if (IsConsole(::GetStdHandle(STD_ERROR_HANDLE))) {
        // The console is reached as CONOUT$, a handle of the program's own, so that the
        // cells are drawn and read on the active screen buffer whatever standard output is.
        UniqueHandle console(::CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, 0, nullptr));
        opened.frames = ConsoleScreen::Open(std::move(console), opened.start);
    }
    if (!opened.frames)
        opened.lines = std::make_unique<PlainLines>(std::make_unique<ErrorStreamLines>());
    return opened;
}

}  // namespace areaflag::platform
