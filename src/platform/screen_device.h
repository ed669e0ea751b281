#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace areaflag::platform {

// The display under the console model. The console layer keeps the screen model (cells,
// cursor, colour). A display that takes frames (a terminal, a console window) is sent, now
// and then, what differs between the model and what it shows; any other (plain lines) is
// told about each change as it comes. Output may wait in the device until Flush. Columns
// and rows are 1-based, as in the console model.
class ScreenDevice {
  public:
    virtual ~ScreenDevice() = default;  // gives the display back as it was found

    // Whether the display is drawn in frames rather than told every change.
    virtual bool TakesFrames() const { return false; }

    // Writes `count` cells of one row, starting at (column, row); never wraps.
    virtual void Write(int column, int row, const unsigned char* bytes, std::size_t count,
                       std::uint8_t colour) = 0;

    // Blanks `count` cells of one row in `colour`, from (column, row) to the row's end: on a
    // terminal one erase instead of a blank a cell. By default the blanks are written.
    virtual void EraseToRowEnd(int column, int row, std::size_t count, std::uint8_t colour) {
        const std::string blanks(count, ' ');
        Write(column, row, reinterpret_cast<const unsigned char*>(blanks.data()), count, colour);
    }

    // A line of the program's output ended (used by the plain-line display).
    virtual void LineEnd() {}

    // Moves rows 2..R up by one and blanks the bottom row in `colour`.
    virtual void Scroll(std::uint8_t colour) = 0;

    // Moves rows up by `count` (1 to R - 1) and blanks the `count` bottom rows in `colour`,
    // the way the display does it best.
    virtual void ScrollRows(int count, std::uint8_t colour) {
        for (int i = 0; i < count; ++i)
            Scroll(colour);
    }

    // Blanks every cell in `colour`.
    virtual void Clear(std::uint8_t colour) = 0;

    // Where the program's cursor stands.
    virtual void Cursor(int column, int row) = 0;

    // Shows the cursor with the shape it had at start-up, or hides it.
    virtual void CursorVisible(bool visible) = 0;

    // The display comes back from another program (the command interpreter) that wrote
    // to it: where its cursor stands and which colour is in force are no longer known.
    virtual void TakeBack() {}

    // Pushes everything written so far out to the display.
    virtual void Flush() {}

    // Whether the display has yet to show part of what was flushed to it (a serial line
    // still sending its output queue); false where the system cannot tell.
    virtual bool StillSending() { return false; }
};

// A window reported larger than this in either direction is taken as this large: the
// screen model, and the time to clear it, grow with the window, and no display has more.
constexpr int LargestWindowSide = 1024;

struct ScreenStart {
    int columns = 80;  // 1 to LargestWindowSide
    int rows = 25;     // 1 to LargestWindowSide
    int cursorColumn = 1;
    int cursorRow = 1;
};

struct OpenedScreen {
    std::unique_ptr<ScreenDevice> device;
    ScreenStart start;
};

// Sets the display up for the run, with its cursor hidden.
OpenedScreen OpenScreen();

}  // namespace areaflag::platform
