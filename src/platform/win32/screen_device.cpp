// The screen on Win32: the process's console, drawn only when standard error is that
// console, or plain lines on standard error where it is a file, a pipe or nothing (a
// scheduled job, 2>run.log, a service).
#include "platform/screen_device.h"

#include <memory>
#include <utility>

#include "platform/win32/console_screen.h"
#include "platform/win32/plain_lines.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

namespace {

// Whether the handle is a console (asking its mode fails for anything else).
bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

}  // namespace

OpenedScreen OpenScreen() {
    OpenedScreen opened;
    const HANDLE errorStream = ::GetStdHandle(STD_ERROR_HANDLE);
    if (IsConsole(errorStream)) {
        // The console is reached as CONOUT$, a handle of the program's own, so that the
        // cells are drawn and read on the active screen buffer whatever standard output is.
        UniqueHandle console(::CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, 0, nullptr));
        opened.device = ConsoleScreen::Open(std::move(console), opened.start);
    }
    if (!opened.device)
        opened.device = std::make_unique<PlainLineScreen>(errorStream);
    return opened;
}

}  // namespace areaflag::platform
