// The screen on Win32: the process's console, reached as CONOUT$ so that redirected
// standard streams do not take it away, or, where there is no console (a service, a
// detached process), plain lines on standard error.
#include "platform/screen_device.h"

#include <memory>
#include <utility>

#include "platform/win32/console_screen.h"
#include "platform/win32/plain_lines.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

OpenedScreen OpenScreen() {
    OpenedScreen opened;
    UniqueHandle console(::CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       0, nullptr));
    opened.device = ConsoleScreen::Open(std::move(console), opened.start);
    if (!opened.device)
        opened.device = std::make_unique<PlainLineScreen>(::GetStdHandle(STD_ERROR_HANDLE));
    return opened;
}

}  // namespace areaflag::platform
