#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/run_end.h"
#include "text/text.h"

namespace areaflag {

struct Cell {
    unsigned char byte = ' ';
    std::uint8_t colour = 7;
};

// The console model: the whole screen as the program believes it to be, its own cursor
// (1-based) and the colour written into every cell.
struct ConsoleState {
    int columns = 80;
    int rows = 25;
    int cursorColumn = 1;
    int cursorRow = 1;
    std::uint8_t TextColour = 7;
    // rows * columns, row by row, as a ring: screen row 1 is stored at `topRow`, so a
    // scroll blanks one row and moves `topRow` on instead of moving the whole screen.
    std::vector<Cell> cells;
    int topRow = 0;
    bool started = false;  // the display has been set up and must be given back
};

// The cell shown at (column, row), both 1-based.
const Cell& CellAt(const ConsoleState& con, int column, int row);

// The one console of the run.
ConsoleState& TheConsole();

// Start-up: break keys ignored, the requirement tests (a failing one writes its message
// to standard output and ends the run), then the display set up with a hidden cursor.
void StartUp();

// Pushes everything printed so far out to the display. Called before every file
// operation, so that a run that is killed there has shown all it printed.
void FlushScreen();

void ClearScreen();
void PrintText(const Text& text);
void PrintNumber(int number);
void EndLine();
// The sign character (a blank unless negative), the digits and one trailing blank.
Text NumberText(long long number);

// What the interpreter did, handed back to the caller.
struct CommandOutcome {
    bool exited = false;  // ended by itself, not by a signal
    int exitStatus = 0;
    int signalNumber = 0;  // the signal that ended it, when one did

    // The command did its job: it ended by itself with status 0.
    bool Succeeded() const { return exited && exitStatus == 0; }
};

// Runs the command through the interpreter named by COMSPEC and waits for it. Only the
// first 124 characters of the command are passed. Ends the run with a failure when
// COMSPEC is missing (5) or the interpreter cannot be started.
CommandOutcome RunCommand(const Text& command, FailureSite site);

constexpr std::size_t MaxCommandLength = 124;

}  // namespace areaflag

namespace areaflag {

// A blank model of the given size (used at start-up, and by tests that start afresh).
ConsoleState FreshConsole(int columns, int rows);

// Writes bytes at the cursor without the fitting rule (the failure report uses this).
void WriteCharacters(const Text& text);

}  // namespace areaflag
