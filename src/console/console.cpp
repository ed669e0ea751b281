#include "console/console.h"

#include <algorithm>
#include <cstdlib>

#include "platform/process.h"
#include "platform/screen_device.h"

namespace areaflag {

namespace {

// The first cell of screen row `row` (1-based).
Cell* RowStart(ConsoleState& con, int row) {
    const int stored = (con.topRow + row - 1) % con.rows;
    return &con.cells[static_cast<std::size_t>(stored) * static_cast<std::size_t>(con.columns)];
}

// Puts one row's worth of bytes into the model and the display, from the cursor on, and
// moves the cursor past them; returns how many bytes were placed (up to the row's end).
std::size_t PlaceOnRow(ConsoleState& con, const unsigned char* bytes, std::size_t count) {
    const std::size_t room = static_cast<std::size_t>(con.columns - con.cursorColumn + 1);
    const std::size_t n = count < room ? count : room;
    Cell* row = RowStart(con, con.cursorRow);
    for (std::size_t i = 0; i < n; ++i) {
        row[con.cursorColumn - 1 + i] = Cell{bytes[i], con.TextColour};
    }
    if (con.started)
        platform::ScreenWrite(con.cursorColumn, con.cursorRow, bytes, n, con.TextColour);
    con.cursorColumn += static_cast<int>(n);
    return n;
}

void ScrollUp(ConsoleState& con) {
    // The old top row becomes the new bottom row, blank.
    Cell* top = RowStart(con, 1);
    std::fill(top, top + con.columns, Cell{' ', con.TextColour});
    con.topRow = (con.topRow + 1) % con.rows;
    if (con.started)
        platform::ScreenScroll(con.TextColour);
}

// To the left column of the next row, scrolling below the bottom row.
void NextRow(ConsoleState& con) {
    con.cursorColumn = 1;
    if (con.cursorRow >= con.rows) {
        ScrollUp(con);
    } else {
        ++con.cursorRow;
    }
}

void TellCursor(const ConsoleState& con) {
    if (con.started)
        platform::ScreenCursor(con.cursorColumn, con.cursorRow);
}

// The fitting rule: a text that fits on one row is never split across two.
void FitOnRow(ConsoleState& con, std::size_t length) {
    const auto columns = static_cast<std::size_t>(con.columns);
    if (length <= columns && con.cursorColumn + length - 1 > columns)
        EndLine();
}

}  // namespace

ConsoleState FreshConsole(int columns, int rows) {
    ConsoleState con;
    con.columns = columns > 0 ? columns : 80;
    con.rows = rows > 0 ? rows : 25;
    con.cells.assign(static_cast<std::size_t>(con.columns) * con.rows, Cell{' ', con.TextColour});
    return con;
}

const Cell& CellAt(const ConsoleState& con, int column, int row) {
    const int stored = (con.topRow + row - 1) % con.rows;
    return con.cells[static_cast<std::size_t>(stored) * static_cast<std::size_t>(con.columns) +
                     static_cast<std::size_t>(column - 1)];
}

ConsoleState& TheConsole() {
    static ConsoleState console = FreshConsole(80, 25);
    return console;
}

void WriteCharacters(const Text& text) {
    ConsoleState& con = TheConsole();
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

void StartUp() {
    platform::IgnoreBreakKeys();
    // The system version and the processor are given on every target this builds for;
    // memory is the one requirement that can really be missing.
    if (!platform::ReserveRunMemory()) {
        platform::WriteStartupMessage("Program too big");
        NormalEnd(ExitCheckMessage);
    }
    const platform::ScreenStart start = platform::OpenScreen();
    ConsoleState& con = TheConsole();
    con = FreshConsole(start.columns, start.rows);
    con.cursorColumn = start.cursorColumn;
    con.cursorRow = start.cursorRow;
    con.started = true;
}

void FlushScreen() {
    if (TheConsole().started)
        platform::ScreenFlush();
}

void ClearScreen() {
    ConsoleState& con = TheConsole();
    con.cells.assign(con.cells.size(), Cell{' ', con.TextColour});
    con.topRow = 0;
    con.cursorColumn = 1;
    con.cursorRow = 1;
    if (con.started)
        platform::ScreenClear(con.TextColour);
    TellCursor(con);
}

void PrintText(const Text& text) {
    if (text.empty())
        return;
    FitOnRow(TheConsole(), text.size());
    WriteCharacters(text);
}

void PrintNumber(int number) {
    PrintText(NumberText(number));
}

void EndLine() {
    ConsoleState& con = TheConsole();
    NextRow(con);
    if (con.started)
        platform::ScreenLineEnd();
    TellCursor(con);
}

Text NumberText(long long number) {
    const unsigned long long magnitude = number < 0 ? 0ULL - static_cast<unsigned long long>(number)
                                                    : static_cast<unsigned long long>(number);
    Text text(1, number < 0 ? '-' : ' ');
    text += std::to_string(magnitude);
    text += ' ';
    return text;
}

CommandOutcome RunCommand(const Text& command, FailureSite site) {
    std::string comspec;
    if (!platform::FindEnvironment("COMSPEC", comspec))
        RaiseFailure(5, site);
    const Text program = TrimLeadingSpaces(comspec);
    const Text commandText = command.substr(0, MaxCommandLength);

    ConsoleState& con = TheConsole();
    if (con.started) {
        platform::ScreenCursor(con.cursorColumn, con.cursorRow);
        platform::ScreenCursorVisible(true);
        platform::ScreenFlush();
    }
    const platform::InterpreterRun run = platform::RunInterpreter(program, commandText);
    // The program's next output goes where its own output stopped, over whatever the
    // interpreter printed there.
    if (con.started) {
        platform::ScreenTakeBack();
        platform::ScreenCursor(con.cursorColumn, con.cursorRow);
        platform::ScreenCursorVisible(false);
    }
    if (run.refusal != platform::Refusal::None)
        RaiseRefusal(run.refusal, site);
    return CommandOutcome{run.exited, run.exitStatus, run.signalNumber};
}

}  // namespace areaflag
