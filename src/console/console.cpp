#include "console/console.h"

#include <algorithm>
#include <string>
#include <utility>

namespace areaflag {

namespace {

// The first cell of screen row `row` (1-based).
Cell* RowStart(Console& con, int row) {
    const int stored = (con.topRow + row - 1) % con.rows;
    return &con.cells[static_cast<std::size_t>(stored) * static_cast<std::size_t>(con.columns)];
}

// Puts one row's worth of bytes into the model and the display, from the cursor on, and
// moves the cursor past them; returns how many bytes were placed (up to the row's end).
std::size_t PlaceOnRow(Console& con, const unsigned char* bytes, std::size_t count) {
    const std::size_t room = static_cast<std::size_t>(con.columns - con.cursorColumn + 1);
    const std::size_t n = count < room ? count : room;
    Cell* row = RowStart(con, con.cursorRow);
    for (std::size_t i = 0; i < n; ++i) {
        row[con.cursorColumn - 1 + i] = Cell{bytes[i], con.TextColour};
    }
    if (con.screen)
        con.screen->Write(con.cursorColumn, con.cursorRow, bytes, n, con.TextColour);
    con.cursorColumn += static_cast<int>(n);
    return n;
}

void ScrollUp(Console& con) {
    // The old top row becomes the new bottom row, blank.
    Cell* top = RowStart(con, 1);
    std::fill(top, top + con.columns, Cell{' ', con.TextColour});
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
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t left = text.size();
    while (left > 0) {
        const std::size_t placed = PlaceOnRow(con, bytes, left);
        bytes += placed;
        left -= placed;
        if (con.cursorColumn > con.columns)
            NextRow(con);
    }
    TellCursor(con);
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
    if (text.empty())
        return;
    FitOnRow(con, text.size());
    WriteCharacters(con, text);
}

void PrintNumber(Console& con, int number) {
    PrintText(con, NumberText(number));
}

void EndLine(Console& con) {
    NextRow(con);
    if (con.screen)
        con.screen->LineEnd();
    TellCursor(con);
    ShowPrinted(con);
}

Text NumberText(long long number) {
    const unsigned long long magnitude = number < 0 ? 0ULL - static_cast<unsigned long long>(number)
                                                    : static_cast<unsigned long long>(number);
    Text text(1, number < 0 ? '-' : ' ');
    text += std::to_string(magnitude);
    text += ' ';
    return text;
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
