#include "console/console.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace areaflag {

namespace {

// The first cell of screen row `row` (1-based).
Cell* RowStart(Console& con, int row) {
    const int stored = (con.topRow + row - 1) % con.rows;
    return &con.cells[static_cast<std::size_t>(stored) * static_cast<std::size_t>(con.columns)];
}

void ScrollUp(Console& con) {
    // The old top row becomes the new bottom row, blank.
    // The size and colour in locals, as the cells' bytes may otherwise alias them.
    const Cell blank{' ', con.TextColour};
    const int columns = con.columns;
    Cell* top = RowStart(con, 1);
    for (int i = 0; i < columns; ++i)
        top[i] = blank;
    con.topRow = (con.topRow + 1) % con.rows;
    if (con.screen)
        con.screen->Scroll(con.TextColour);
}

// To the left column of the next row, scrolling below the bottom row.
void NextRow(Console& con) {
    con.cursorColumn = 1;
    if (con.cursorRow >= con.rows) {
        ScrollUp(con);
    } else {
        ++con.cursorRow;
    }
}

void TellCursor(const Console& con) {
    if (con.screen)
        con.screen->Cursor(con.cursorColumn, con.cursorRow);
}

void ShowPrinted(const Console& con) {
    if (con.screen)
        con.screen->Flush();
}

// The fitting rule: a text that fits on one row is never split across two.
void FitOnRow(Console& con, std::size_t length) {
    const auto columns = static_cast<std::size_t>(con.columns);
    if (length <= columns && con.cursorColumn + length - 1 > columns)
        EndLine(con);
}

// Puts one row's worth of bytes into the model and the display, from the cursor on, and
// moves the cursor past them; returns how many bytes were placed (up to the row's end).
std::size_t PlaceOnRow(Console& con, const unsigned char* bytes, std::size_t count) {
    // Held in locals: the cells are bytes, which the compiler must otherwise assume may
    // overwrite the console's own fields on every store.
    const int column = con.cursorColumn;
    const std::uint8_t colour = con.TextColour;
    const std::size_t room = static_cast<std::size_t>(con.columns - column + 1);
    const std::size_t n = count < room ? count : room;
    Cell* cell = RowStart(con, con.cursorRow) + (column - 1);
    for (std::size_t i = 0; i < n; ++i)
        cell[i] = Cell{bytes[i], colour};
    if (con.screen)
        con.screen->Write(column, con.cursorRow, bytes, n, colour);
    con.cursorColumn = column + static_cast<int>(n);
    return n;
}

// Writes bytes at the cursor, on as many rows as they take, without the fitting rule.
void WriteBytes(Console& con, const unsigned char* bytes, std::size_t count) {
    while (count > 0) {
        const std::size_t placed = PlaceOnRow(con, bytes, count);
        bytes += placed;
        count -= placed;
        if (con.cursorColumn > con.columns)
            NextRow(con);
    }
    TellCursor(con);
}

// The fitting rule, then the bytes.
void PrintBytes(Console& con, const char* bytes, std::size_t count) {
    if (count == 0)
        return;
    FitOnRow(con, count);
    WriteBytes(con, reinterpret_cast<const unsigned char*>(bytes), count);
}

}  // namespace

Console MakeConsole(int columns, int rows, std::unique_ptr<platform::ScreenDevice> screen) {
    Console con;
    con.columns = columns > 0 ? columns : 80;
    con.rows = rows > 0 ? rows : 25;
    con.cells.assign(static_cast<std::size_t>(con.columns) * con.rows, Cell{' ', con.TextColour});
    con.screen = std::move(screen);
    return con;
}

const Cell& CellAt(const Console& con, int column, int row) {
    const int stored = (con.topRow + row - 1) % con.rows;
    return con.cells[static_cast<std::size_t>(stored) * static_cast<std::size_t>(con.columns) +
                     static_cast<std::size_t>(column - 1)];
}

void WriteCharacters(Console& con, const Text& text) {
    WriteBytes(con, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

void ClearScreen(Console& con) {
    con.cells.assign(con.cells.size(), Cell{' ', con.TextColour});
    con.topRow = 0;
    con.cursorColumn = 1;
    con.cursorRow = 1;
    if (con.screen)
        con.screen->Clear(con.TextColour);
    TellCursor(con);
    ShowPrinted(con);
}

void PrintText(Console& con, const Text& text) {
    PrintBytes(con, text.data(), text.size());
}

void PrintNumber(Console& con, int number) {
    const NumberDigits digits = FormatNumber(number);
    PrintBytes(con, digits.bytes, digits.length);
}

void EndLine(Console& con) {
    NextRow(con);
    if (con.screen)
        con.screen->LineEnd();
    TellCursor(con);
    ShowPrinted(con);
}

NumberDigits FormatNumber(long long number) {
    unsigned long long magnitude = number < 0 ? 0ULL - static_cast<unsigned long long>(number)
                                              : static_cast<unsigned long long>(number);
    // The digits from the last one backwards, then moved to follow the sign.
    char reversed[20];
    std::size_t count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    NumberDigits digits;
    digits.bytes[0] = number < 0 ? '-' : ' ';
    for (std::size_t i = 0; i < count; ++i)
        digits.bytes[1 + i] = reversed[count - 1 - i];
    digits.bytes[1 + count] = ' ';
    digits.length = count + 2;
    return digits;
}

Text NumberText(long long number) {
    const NumberDigits digits = FormatNumber(number);
    return Text(digits.bytes, digits.length);
}

void HandDisplayOver(Console& con) {
    if (!con.screen)
        return;
    con.screen->Cursor(con.cursorColumn, con.cursorRow);
    con.screen->CursorVisible(true);
    con.screen->Flush();
}

void TakeDisplayBack(Console& con) {
    if (!con.screen)
        return;
    con.screen->TakeBack();
    con.screen->Cursor(con.cursorColumn, con.cursorRow);
    con.screen->CursorVisible(false);
}

}  // namespace areaflag
