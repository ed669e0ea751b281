#include "platform/win32/console_screen.h"

#include <vector>

namespace areaflag::platform {

namespace {

int WindowColumns(const ConsoleScreen& screen) {
    return screen.window.Right - screen.window.Left + 1;
}

int WindowRows(const ConsoleScreen& screen) {
    return screen.window.Bottom - screen.window.Top + 1;
}

int Clamp(int value, int low, int high) {
    return value < low ? low : (value > high ? high : value);
}

// A 1-based cell of the window as a position in the screen buffer.
COORD CellOf(const ConsoleScreen& screen, int column, int row) {
    column = Clamp(column, 1, WindowColumns(screen));
    row = Clamp(row, 1, WindowRows(screen));
    return COORD{static_cast<SHORT>(screen.window.Left + column - 1),
                 static_cast<SHORT>(screen.window.Top + row - 1)};
}

void BlankRow(const ConsoleScreen& screen, SHORT bufferRow, std::uint8_t colour) {
    const COORD from{screen.window.Left, bufferRow};
    const auto width = static_cast<DWORD>(WindowColumns(screen));
    DWORD done = 0;
    ::FillConsoleOutputCharacterA(screen.out, ' ', width, from, &done);
    ::FillConsoleOutputAttribute(screen.out, colour, width, from, &done);
}

}  // namespace

bool ConsoleOpen(ConsoleScreen& screen, HANDLE out, ScreenStart& start) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (out == INVALID_HANDLE_VALUE || !::GetConsoleScreenBufferInfo(out, &info))
        return false;
    screen.out = out;
    screen.window = info.srWindow;
    start.columns = WindowColumns(screen);
    start.rows = WindowRows(screen);
    start.cursorColumn = Clamp(info.dwCursorPosition.X - info.srWindow.Left + 1, 1, start.columns);
    start.cursorRow = Clamp(info.dwCursorPosition.Y - info.srWindow.Top + 1, 1, start.rows);
    if (!::GetConsoleCursorInfo(out, &screen.cursorAtStart)) {
        screen.cursorAtStart.dwSize = 25;
        screen.cursorAtStart.bVisible = TRUE;
    }
    ConsoleCursorVisible(screen, false);
    return true;
}

void ConsoleWrite(const ConsoleScreen& screen, int column, int row, const unsigned char* bytes,
                  std::size_t count, std::uint8_t colour) {
    if (column < 1 || column > WindowColumns(screen))
        return;
    const std::size_t room = static_cast<std::size_t>(WindowColumns(screen) - column + 1);
    const auto n = static_cast<DWORD>(count < room ? count : room);
    if (n == 0)
        return;
    const COORD at = CellOf(screen, column, row);
    DWORD done = 0;
    // The bytes go into the cells as they are: no control byte is acted upon here.
    ::WriteConsoleOutputCharacterA(screen.out, reinterpret_cast<const char*>(bytes), n, at, &done);
    const std::vector<WORD> colours(n, colour);
    ::WriteConsoleOutputAttribute(screen.out, colours.data(), n, at, &done);
}

void ConsoleScroll(const ConsoleScreen& screen, std::uint8_t colour) {
    const SMALL_RECT window = screen.window;
    if (WindowRows(screen) > 1) {
        const SMALL_RECT below{window.Left, static_cast<SHORT>(window.Top + 1), window.Right,
                               window.Bottom};
        CHAR_INFO blank{};
        blank.Char.AsciiChar = ' ';
        blank.Attributes = colour;
        ::ScrollConsoleScreenBufferA(screen.out, &below, &window, COORD{window.Left, window.Top},
                                     &blank);
    }
    // The bottom row is blank in the colour whether the system filled it or not.
    BlankRow(screen, window.Bottom, colour);
}

void ConsoleClear(const ConsoleScreen& screen, std::uint8_t colour) {
    for (SHORT row = screen.window.Top; row <= screen.window.Bottom; ++row)
        BlankRow(screen, row, colour);
}

void ConsoleCursor(const ConsoleScreen& screen, int column, int row) {
    ::SetConsoleCursorPosition(screen.out, CellOf(screen, column, row));
}

void ConsoleCursorVisible(const ConsoleScreen& screen, bool visible) {
    CONSOLE_CURSOR_INFO shape = screen.cursorAtStart;
    shape.bVisible = visible ? TRUE : FALSE;
    ::SetConsoleCursorInfo(screen.out, &shape);
}

void ConsoleClose(const ConsoleScreen& screen) {
    ::SetConsoleCursorInfo(screen.out, &screen.cursorAtStart);
}

}  // namespace areaflag::platform
