#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace areaflag::platform {

// The two displays under the console model. The console layer keeps the screen model
// (cells, cursor, colour). A display that takes frames (a terminal, a console window) is
// sent, now and then, what differs between the model and what it shows. Where there is
// none (a log, a pipe, a terminal that takes no sequences), the program's text goes out as
// plain lines, each as it ends.

// Large enough that a screenful goes out in one write, small enough to stay unnoticed:
// output kept in memory is written out once this much has piled up.
constexpr std::size_t FlushThreshold = 16 * 1024;

// A display drawn in frames: cells, blanks, scrolled rows and the cursor. Output may wait
// in the device until Flush. Columns and rows are 1-based, as in the console model.
class FrameDisplay {
  public:
    virtual ~FrameDisplay() = default;  // gives the display back as it was found

    // Writes `count` cells of one row, starting at (column, row); never wraps.
    virtual void Write(int column, int row, const unsigned char* bytes, std::size_t count,
                       std::uint8_t colour) = 0;

    // Blanks `count` cells of one row in `colour`, from (column, row) to the row's end: on a
    // terminal one erase instead of a blank a cell. By default the blanks are written.
    virtual void EraseToRowEnd(int column, int row, std::size_t count, std::uint8_t colour) {
        const std::string blanks(count, ' ');
        Write(column, row, reinterpret_cast<const unsigned char*>(blanks.data()), count, colour);
    }

    // Moves rows up by `count` (1 to R - 1) and blanks the `count` bottom rows in `colour`,
    // the way the display does it best.
    virtual void ScrollRows(int count, std::uint8_t colour) = 0;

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

// Standard error as plain lines are written to it: the system's own part of them.
class PlainLineOutput {
  public:
    virtual ~PlainLineOutput() = default;

    // Appends the screen's bytes as this system spells them in text.
    virtual void AppendText(std::string& out, const unsigned char* bytes, std::size_t count) = 0;

    // The system's line end.
    virtual std::string_view LineEnd() const = 0;

    // Writes all of `bytes`; what the system refuses is dropped (there is nobody to tell).
    virtual void Write(const std::string& bytes) = 0;
};

// Plain lines: the text as printed, each line ended by the system's line end; nothing for
// clearing, scrolling or cursor moves. Kept in memory until Flush (or FlushThreshold).
class PlainLines {
  public:
    explicit PlainLines(std::unique_ptr<PlainLineOutput> out) : out_(std::move(out)) {}
    PlainLines(const PlainLines&) = delete;
    PlainLines& operator=(const PlainLines&) = delete;

    // Ends a line left open (the failure report has no line end of its own), so that a log
    // made of these lines holds whole lines only, and flushes.
    ~PlainLines();

    void Text(const unsigned char* bytes, std::size_t count);
    void EndLine();
    void Flush();

  private:
    std::unique_ptr<PlainLineOutput> out_;
    std::string pending_;
    bool lineOpen_ = false;  // text was written since the last line end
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

// The display of the run: one of the two.
struct OpenedScreen {
    std::unique_ptr<FrameDisplay> frames;
    std::unique_ptr<PlainLines> lines;
    ScreenStart start;
};

// Sets the display up for the run, with its cursor hidden.
OpenedScreen OpenScreen();

}  // namespace areaflag::platform
