#include "platform/win32/console_screen.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace areaflag::platform {

namespace {

int Clamp(int value, int low, int high) {
    return value < low ? low : (value > high ? high : value);
}

// Of a window larger than LargestWindowSide either way, the top left part of that size.
SMALL_RECT UsedPartOf(SMALL_RECT window) {
    window.Right =
        static_cast<SHORT>(std::min<int>(window.Right, window.Left + LargestWindowSide - 1));
    window.Bottom =
        static_cast<SHORT>(std::min<int>(window.Bottom, window.Top + LargestWindowSide - 1));
    return window;
}

}  // namespace

std::unique_ptr<ConsoleScreen> ConsoleScreen::Open(UniqueHandle out, ScreenStart& start) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!out.IsOpen() || !::GetConsoleScreenBufferInfo(out.Get(), &info))
        return nullptr;
    std::unique_ptr<ConsoleScreen> screen(new ConsoleScreen(std::move(out), info));
    start.columns = screen->WindowColumns();
    start.rows = screen->WindowRows();
    start.cursorColumn = Clamp(info.dwCursorPosition.X - info.srWindow.Left + 1, 1, start.columns);
    start.cursorRow = Clamp(info.dwCursorPosition.Y - info.srWindow.Top + 1, 1, start.rows);
    screen->CursorVisible(false);
    return screen;
}

ConsoleScreen::ConsoleScreen(UniqueHandle out, const CONSOLE_SCREEN_BUFFER_INFO& info)
    : out_(std::move(out)), window_(UsedPartOf(info.srWindow)) {
    if (!::GetConsoleCursorInfo(out_.Get(), &cursorAtStart_)) {
        cursorAtStart_.dwSize = 25;
        cursorAtStart_.bVisible = TRUE;
    }
}

ConsoleScreen::~ConsoleScreen() {
    // Whatever comes next (the prompt, the run's last words) starts a fresh line: below a
    // row that the program's output stopped in, the console scrolling at the bottom.
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(out_.Get(), &info) && info.dwCursorPosition.X > window_.Left) {
        DWORD done = 0;
        ::WriteConsoleA(out_.Get(), "\r\n", 2, &done, nullptr);
    }
    ::SetConsoleCursorInfo(out_.Get(), &cursorAtStart_);
}

int ConsoleScreen::WindowColumns() const {
    return window_.Right - window_.Left + 1;
}

int ConsoleScreen::WindowRows() const {
    return window_.Bottom - window_.Top + 1;
}

// A 1-based cell of the window as a position in the screen buffer.
COORD ConsoleScreen::CellOf(int column, int row) const {
    column = Clamp(column, 1, WindowColumns());
    row = Clamp(row, 1, WindowRows());
    return COORD{static_cast<SHORT>(window_.Left + column - 1),
                 static_cast<SHORT>(window_.Top + row - 1)};
}

void ConsoleScreen::BlankRow(SHORT bufferRow, std::uint8_t colour) {
    const COORD from{window_.Left, bufferRow};
    const auto width = static_cast<DWORD>(WindowColumns());
    DWORD done = 0;
    ::FillConsoleOutputCharacterA(out_.Get(), ' ', width, from, &done);
    ::FillConsoleOutputAttribute(out_.Get(), colour, width, from, &done);
}

void ConsoleScreen::Write(int column, int row, const unsigned char* bytes, std::size_t count,
                          std::uint8_t colour) {
    if (column < 1 || column > WindowColumns())
        return;
    const std::size_t room = static_cast<std::size_t>(WindowColumns() - column + 1);
    const auto n = static_cast<DWORD>(count < room ? count : room);
    if (n == 0)
        return;
    const COORD at = CellOf(column, row);
    DWORD done = 0;
    // The bytes go into the cells as they are: no control byte is acted upon here.
    ::WriteConsoleOutputCharacterA(out_.Get(), reinterpret_cast<const char*>(bytes), n, at, &done);
    const std::vector<WORD> colours(n, colour);
    ::WriteConsoleOutputAttribute(out_.Get(), colours.data(), n, at, &done);
}

void ConsoleScreen::ScrollRows(int count, std::uint8_t colour) {
    const SMALL_RECT window = window_;
    count = Clamp(count, 1, WindowRows());
    if (count < WindowRows()) {
        const SMALL_RECT below{window.Left, static_cast<SHORT>(window.Top + count), window.Right,
                               window.Bottom};
        CHAR_INFO blank{};
        blank.Char.AsciiChar = ' ';
        blank.Attributes = colour;
        ::ScrollConsoleScreenBufferA(out_.Get(), &below, &window, COORD{window.Left, window.Top},
                                     &blank);
    }
    // The bottom rows are blank in the colour whether the system filled them or not.
    for (int row = WindowRows() - count + 1; row <= WindowRows(); ++row)
        BlankRow(static_cast<SHORT>(window.Top + row - 1), colour);
}

void ConsoleScreen::Clear(std::uint8_t colour) {
    for (SHORT row = window_.Top; row <= window_.Bottom; ++row)
        BlankRow(row, colour);
}

void ConsoleScreen::Cursor(int column, int row) {
    ::SetConsoleCursorPosition(out_.Get(), CellOf(column, row));
}

void ConsoleScreen::CursorVisible(bool visible) {
    CONSOLE_CURSOR_INFO shape = cursorAtStart_;
    shape.bVisible = visible ? TRUE : FALSE;
    ::SetConsoleCursorInfo(out_.Get(), &shape);
}

}  // namespace areaflag::platform
