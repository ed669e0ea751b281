// The screen on Win32: the process's console, reached as CONOUT$ so that redirected
// standard streams do not take it away, or, where there is no console (a service, a
// detached process), plain lines on standard error.
#include "platform/screen_device.h"

#include "platform/win32/console_screen.h"
#include "platform/win32/plain_lines.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

namespace {

enum class ScreenKind { Closed, Console, PlainLines };

struct Screen {
    ScreenKind kind = ScreenKind::Closed;
    ConsoleScreen console;
    PlainLines plain;
};

// The one display of the process.
Screen& TheScreen() {
    static Screen screen;
    return screen;
}

HANDLE OpenConsoleOutput() {
    return ::CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

ScreenStart OpenScreen() {
    Screen& screen = TheScreen();
    screen = Screen{};
    ScreenStart start;
    const HANDLE console = OpenConsoleOutput();
    if (ConsoleOpen(screen.console, console, start)) {
        screen.kind = ScreenKind::Console;
        return start;
    }
    if (console != INVALID_HANDLE_VALUE)
        ::CloseHandle(console);
    screen.kind = ScreenKind::PlainLines;
    screen.plain.out = ::GetStdHandle(STD_ERROR_HANDLE);
    return start;
}

void ScreenWrite(int column, int row, const unsigned char* bytes, std::size_t count,
                 std::uint8_t colour) {
    Screen& screen = TheScreen();
    if (screen.kind == ScreenKind::Console)
        ConsoleWrite(screen.console, column, row, bytes, count, colour);
    else if (screen.kind == ScreenKind::PlainLines)
        PlainText(screen.plain, bytes, count);
}

void ScreenLineEnd() {
    Screen& screen = TheScreen();
    if (screen.kind == ScreenKind::PlainLines)
        PlainLineEnd(screen.plain);
}

void ScreenScroll(std::uint8_t colour) {
    Screen& screen = TheScreen();
    if (screen.kind == ScreenKind::Console)
        ConsoleScroll(screen.console, colour);
}

void ScreenClear(std::uint8_t colour) {
    Screen& screen = TheScreen();
    if (screen.kind == ScreenKind::Console)
        ConsoleClear(screen.console, colour);
}

void ScreenCursor(int column, int row) {
    Screen& screen = TheScreen();
    if (screen.kind == ScreenKind::Console)
        ConsoleCursor(screen.console, column, row);
}

void ScreenCursorVisible(bool visible) {
    Screen& screen = TheScreen();
    if (screen.kind == ScreenKind::Console)
        ConsoleCursorVisible(screen.console, visible);
}

void ScreenTakeBack() {
    // Every cell is written with its colour and every cursor move is absolute, so nothing
    // the interpreter changed is relied upon.
}

void ScreenFlush() {
    // Console cells are in place as soon as they are written.
    Screen& screen = TheScreen();
    if (screen.kind == ScreenKind::PlainLines)
        PlainFlush(screen.plain);
}

void CloseScreen() {
    Screen& screen = TheScreen();
    if (screen.kind == ScreenKind::Console) {
        ConsoleClose(screen.console);
        ::CloseHandle(screen.console.out);
    } else if (screen.kind == ScreenKind::PlainLines) {
        PlainClose(screen.plain);
    }
    screen = Screen{};
}

}  // namespace areaflag::platform
