#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/screen_device.h"
#include "text/text.h"

namespace areaflag {

struct Cell {
    unsigned char byte = ' ';
    std::uint8_t colour = 7;
};

// What a display that takes frames shows, as the frames sent so far have left it: its
// cells, as a ring in screen order from `topRow` on as the model's are, and for each stored
// row whether another program (the command interpreter) may have written over it since.
struct ShownScreen {
    std::vector<unsigned char> cellBytes;
    std::vector<std::uint8_t> cellColours;
    int topRow = 0;
    std::vector<unsigned char> rowOverwritten;
};

// What the model did since the last frame, and when the next one may go.
struct FramePace {
    // Per stored row of the model, the first and last column written since the last frame
    // (first greater than last: none).
    std::vector<int> firstChanged;
    std::vector<int> lastChanged;
    int scrolls = 0;  // rows scrolled since the last frame
    std::uint8_t scrollColour = 7;
    bool cleared = false;  // the screen was cleared since the last frame
    std::uint8_t clearColour = 7;
    bool pending = false;  // anything changed since the last frame
    // Not before this moment (platform::SteadyMicroseconds): none in the run's first
    // QuietStartMicroseconds, at most one every FrameIntervalMicroseconds, after a frame
    // four times as long as it took to send (up to LongestFrameWaitMicroseconds), and
    // none while the line has yet to send the last one.
    std::int64_t nextFrameAt = 0;
    std::int64_t quietUntil = 0;  // the end of the run's first QuietStartMicroseconds
};

// The pace of a progress display: a few frames a second. A frame of a fast loop is mostly
// numbers that are stale by the time a slow line has carried them, and a terminal that
// cannot say how much it has yet to send (a pseudo-terminal) queues whatever it is given.
constexpr std::int64_t FrameIntervalMicroseconds = 1000000 / 4;
// No frame in a run's first half second: a short run shows its final screen only.
constexpr std::int64_t QuietStartMicroseconds = 1000000 / 2;
// The most a slow frame keeps the next one away.
constexpr std::int64_t LongestFrameWaitMicroseconds = 1000000;
// How often a line that is still sending the last frame is asked again.
constexpr std::int64_t StillSendingMicroseconds = 1000000 / 20;

// The console: the whole screen as the program believes it to be, its own cursor
// (1-based), the colour written into every cell, and the display that shows it. Without
// a display (`screen` empty) it is the model alone, as tests use it. When it goes out of
// scope, the display is sent what differs from the model and given back as it was found.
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
    std::unique_ptr<platform::ScreenDevice> screen;
    // Kept only for a display that takes frames (`framed`).
    bool framed = false;
    ShownScreen shown;
    FramePace pace;
    // While a wait line stands (ShowWaitLine): its screen row, the columns it takes, and
    // what the row held before.
    int waitRow = 0;
    int waitLength = 0;
    std::vector<unsigned char> waitRowBytes;
    std::vector<std::uint8_t> waitRowColours;
};

// A blank console of the given size (80 x 25 for a size of 0 or less), with the display
// given, or none.
Console MakeConsole(int columns, int rows, std::unique_ptr<platform::ScreenDevice> screen = {});

// The cell shown at (column, row), both 1-based.
Cell CellAt(const Console& con, int column, int row);

// A display of plain lines gets what was printed at every line end, when the screen is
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
