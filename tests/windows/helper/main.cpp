// areaflag-win-helper: a stand-in for other programs in the Windows tests.
//   hold FILE MILLISECONDS   opens FILE without sharing, says "held", waits, exits 0
//   /C ...                   writes its command line as given into the file named by
//                            AREAFLAG_HELPER_RECORD and exits with status 7
//   screen                   draws on the screen device (plain lines where there is no
//                            console) and exits 0
//   break ignore|default     ignores the break keys or not, says "ready", waits two
//                            seconds and exits 0 (unless a break key stops it first)
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/process.h"
#include "platform/screen_device.h"
#include "platform/win32/windows_api.h"

namespace {

int Hold(const char* name, const char* milliseconds) {
    const HANDLE file = ::CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 2;
    DWORD put = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), "held\r\n", 6, &put, nullptr);
    ::Sleep(static_cast<DWORD>(std::strtoul(milliseconds, nullptr, 10)));
    ::CloseHandle(file);
    return 0;
}

int Record() {
    const char* name = std::getenv("AREAFLAG_HELPER_RECORD");
    if (name == nullptr)
        return 3;
    const HANDLE file = ::CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 4;
    const char* line = ::GetCommandLineA();
    DWORD put = 0;
    ::WriteFile(file, line, static_cast<DWORD>(std::strlen(line)), &put, nullptr);
    ::CloseHandle(file);
    return 7;
}

void Write(int column, int row, const std::string& text) {
    areaflag::platform::ScreenWrite(
        column, row, reinterpret_cast<const unsigned char*>(text.data()), text.size(), 7);
}

int Screen() {
    using namespace areaflag::platform;
    OpenScreen();
    ScreenCursorVisible(false);
    ScreenClear(7);
    Write(1, 1, "Backing up FAREA.DAT to FAREA.001");
    ScreenLineEnd();
    ScreenCursor(1, 2);
    ScreenScroll(7);
    Write(1, 2, std::string("tab\tcr\rnul", 10) + std::string(1, '\0') + "\xB0");
    ScreenLineEnd();
    Write(1, 3, "Error 53");
    ScreenFlush();
    CloseScreen();
    return 0;
}

int Break(const char* mode) {
    if (std::strcmp(mode, "ignore") == 0)
        areaflag::platform::IgnoreBreakKeys();
    DWORD put = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), "ready", 5, &put, nullptr);
    ::Sleep(2000);
    areaflag::platform::RestoreBreakKeys();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "hold") == 0)
        return Hold(argv[2], argv[3]);
    if (argc >= 2 && std::strcmp(argv[1], "/C") == 0)
        return Record();
    if (argc == 2 && std::strcmp(argv[1], "screen") == 0)
        return Screen();
    if (argc == 3 && std::strcmp(argv[1], "break") == 0)
        return Break(argv[2]);
    return 1;
}
