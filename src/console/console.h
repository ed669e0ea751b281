#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "failure/failure.h"
#include "platform/screen_device.h"
#include "text/text.h"

namespace areaflag {

struct Cell {
    unsigned char byte = ' ';
    std::uint8_t colour = 7;
};

// The console: the whole screen as the program believes it to be, its own cursor
// (1-based), the colour written into every cell, and the display that shows it. Without
// a display (`screen` empty) it is the model alone, as tests use it. When it goes out of
// scope, the display gets everything still pending and is given back as it was found.
struct Console {
    int columns = 80;
    int rows = 25;
    int cursorColumn = 1;
    int cursorRow = 1;
    std::uint8_t TextColour = 7;
    // rows * columns, row by row, as a ring: screen row 1 is stored at `topRow`, so a
    // scroll blanks one row and moves `topRow` on instead of moving the whole screen.
    std::vector<Cell> cells;
    int topRow = 0;
    std::unique_ptr<platform::ScreenDevice> screen;
};

// A blank console of the given size (80 x 25 for a size of 0 or less), with the display
// given, or none.
Console MakeConsole(int columns, int rows, std::unique_ptr<platform::ScreenDevice> screen = {});

// The cell shown at (column, row), both 1-based.
const Cell& CellAt(const Console& con, int column, int row);

// Start-up: the requirement tests (a failing one writes its message to standard output
// and leaves the console unmade), then the display set up with a hidden cursor.
std::optional<Console> StartUp();

// What was printed reaches the display at every line end, when the screen is cleared,
// before a command runs and at the end of the run: so everything printed is on the
// screen before each file operation, and a run that is killed there has shown it all.
void ClearScreen(Console& con);
void PrintText(Console& con, const Text& text);
void PrintNumber(Console& con, int number);
void EndLine(Console& con);

// Writes bytes at the cursor without the fitting rule (the failure report uses this).
void WriteCharacters(Console& con, const Text& text);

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
// first 124 characters of the command are passed. Raises failure 5 when COMSPEC is
// missing, and the refusal's failure when the interpreter cannot be started.
CommandOutcome RunCommand(Console& con, const Text& command, FailureSite site);

constexpr std::size_t MaxCommandLength = 124;

}  // namespace areaflag
