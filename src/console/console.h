#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "console/frame.h"
#include "platform/display.h"
#include "text/text.h"

namespace areaflag {

struct Cell {
    unsigned char byte = ' ';
    std::uint8_t colour = 7;
};

// The console: the whole screen as the program believes it to be, its own cursor
// (1-based), the colour written into every cell, and the display that shows it: one that
// takes frames, or plain lines. Without either it is the model alone, as tests use it.
// When it goes out of scope, the display is sent what differs from the model and given
// back as it was found, or the plain lines are ended and written out.
struct Console {
    Console() = default;
    Console(Console&&) = default;
    Console& operator=(Console&&) = default;
    ~Console();

    int columns = 80;
    int rows = 25;
    int cursorColumn = 1;
    int cursorRow = 1;
    std::uint8_t TextColour = 7;
    // rows * columns each, row by row, as a ring: screen row 1 is stored at `topRow`, so a
    // scroll blanks one row and moves `topRow` on instead of moving the whole screen. The
    // bytes and the colours of the cells are kept apart, so that a run of text is one copy
    // and one fill.
    std::vector<unsigned char> cellBytes;
    std::vector<std::uint8_t> cellColours;
    int topRow = 0;
    Frames frames;
    std::unique_ptr<platform::PlainLines> lines;
    // While a wait line stands (ShowWaitLine): its screen row, the columns it takes, and
    // what the row held before.
    int waitRow = 0;
    int waitLength = 0;
    std::vector<unsigned char> waitRowBytes;
    std::vector<std::uint8_t> waitRowColours;
};

// A blank console of the given size (80 x 25 for a size of 0 or less), with the display
// given, or none.
Console MakeConsole(int columns, int rows);
Console MakeConsole(int columns, int rows, std::unique_ptr<platform::FrameDisplay> display);
Console MakeConsole(int columns, int rows, std::unique_ptr<platform::PlainLines> lines);

// Whether the console draws on a display that takes frames, or writes plain lines.
inline bool DrawsFrames(const Console& con) {
    return con.frames.display != nullptr;
}
inline bool WritesPlainLines(const Console& con) {
    return con.lines != nullptr;
}

// The cell shown at (column, row), both 1-based.
Cell CellAt(const Console& con, int column, int row);

// Plain lines get what was printed at every line end, when the screen is
// cleared, before a command runs and at the end of the run. A display that takes frames
// gets, after a change, a frame when one is due: the difference between the model and
// what it shows; and the whole difference, at once, before a command runs, when a report
// or message is shown (ShowScreenNow) and at the end of the run.
void ClearScreen(Console& con);
void PrintText(Console& con, const Text& text);
void PrintNumber(Console& con, int number);
void EndLine(Console& con);

// The text, the number and the line end, as PrintText, PrintNumber and EndLine in turn
// put them; when both fit on the cursor's row with room to spare, the model takes them
// as one run and the display gets one write.
void PrintLineWithNumber(Console& con, const Text& text, int number);

// Writes bytes at the cursor without the fitting rule (the failure report uses this).
void WriteCharacters(Console& con, const Text& text);

// The sign character (a blank unless negative), the digits and one trailing blank.
Text NumberText(long long number);

// The same bytes in a buffer of the caller's, for printing without making a text.
struct NumberDigits {
    char bytes[22];  // a sign, up to 20 digits, a blank
    std::size_t length = 0;
};
NumberDigits FormatNumber(long long number);

// Sends the display everything that differs from the model now, whatever the pace.
void ShowScreenNow(Console& con);

// Before another program writes to the display (the interpreter of a command): what was
// printed is pushed out and the cursor shown where the program's own cursor stands.
void HandDisplayOver(Console& con);

// After it: the display taken back, its cursor hidden and put back at the program's own, so
// the next output goes where the program's output stopped, over whatever the other program
// printed there.
void TakeDisplayBack(Console& con);

// A display that takes frames shows what the run waits for on the cursor's row (the row
// below the last line), cut to the row, and at once; the cursor stays where it is.
// `RemoveWaitLine` puts back what the row held, which goes with the next frame. A display
// of plain lines gets nothing of it.
void ShowWaitLine(Console& con, const Text& text);
void RemoveWaitLine(Console& con);

}  // namespace areaflag
