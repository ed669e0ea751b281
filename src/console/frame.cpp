#include "console/frame.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/steady_clock.h"

namespace areaflag {

namespace {

// Unchanged cells between two changed runs of a row that are sent with them rather than
// skipped: moving the display's cursor costs about as many bytes.
constexpr int GapWorthSending = 8;

std::size_t StoredRowStart(int columns, int stored) {
    return static_cast<std::size_t>(stored) * static_cast<std::size_t>(columns);
}

void NoChanges(FramePace& pace, int rows, int columns) {
    std::fill_n(pace.firstChanged.begin(), rows, columns + 1);
    std::fill_n(pace.lastChanged.begin(), rows, 0);
}

// Blanks every shown cell in `colour`: the display was cleared or scrolled past every row.
void ShowBlank(ShownScreen& shown, std::uint8_t colour) {
    std::fill(shown.cellBytes.begin(), shown.cellBytes.end(), ' ');
    std::fill(shown.cellColours.begin(), shown.cellColours.end(), colour);
    std::fill(shown.rowOverwritten.begin(), shown.rowOverwritten.end(), 0);
    shown.topRow = 0;
}

// Moves what the display shows up by `count` rows (fewer than the screen's), blank rows in
// `colour` coming in at the bottom.
void ShowScrolled(ShownScreen& shown, const ModelCells& model, int count, std::uint8_t colour) {
    const auto columns = static_cast<std::size_t>(model.columns);
    for (int i = 0; i < count; ++i) {
        const int stored = shown.topRow;
        const std::size_t start = StoredRowStart(model.columns, stored);
        std::fill_n(shown.cellBytes.begin() + start, columns, ' ');
        std::fill_n(shown.cellColours.begin() + start, columns, colour);
        shown.rowOverwritten[stored] = 0;
        shown.topRow = (shown.topRow + 1) % model.rows;
    }
}

// Blanks at a row's end worth one erase rather than a blank each: more than the erase's
// own bytes.
constexpr int BlanksWorthErasing = 4;

// Sends cells `first` to `last` (1-based columns) of screen row `row`, one write for each
// run of one colour; blanks of one colour that reach the row's end are erased.
void SendCells(platform::FrameDisplay& display, int columns, int row, const unsigned char* bytes,
               const std::uint8_t* colours, int first, int last) {
    if (last == columns) {
        int blanksFrom = last + 1;
        while (blanksFrom > first && bytes[blanksFrom - 2] == ' ' &&
               colours[blanksFrom - 2] == colours[last - 1])
            --blanksFrom;
        if (last - blanksFrom + 1 >= BlanksWorthErasing) {
            SendCells(display, columns, row, bytes, colours, first, blanksFrom - 1);
            display.EraseToRowEnd(blanksFrom, row, static_cast<std::size_t>(last - blanksFrom + 1),
                                  colours[last - 1]);
            return;
        }
    }
    int from = first;
    while (from <= last) {
        int to = from;
        while (to < last && colours[to] == colours[from - 1])
            ++to;
        display.Write(from, row, bytes + from - 1, static_cast<std::size_t>(to - from + 1),
                      colours[from - 1]);
        from = to + 1;
    }
}

// Whether the model's cell (at `column`, 1-based) is what the display shows there.
bool Same(const unsigned char* modelBytes, const std::uint8_t* modelColours,
          const unsigned char* shownBytes, const std::uint8_t* shownColours, int column) {
    return modelBytes[column - 1] == shownBytes[column - 1] &&
           modelColours[column - 1] == shownColours[column - 1];
}

// Sends the changed cells of screen row `row` within the columns the model wrote, and
// takes them into what the display shows. On a row another program wrote over, every cell
// the model wrote is sent, whatever the display was last sent there.
void SendRow(Frames& frames, const ModelCells& model, int row, int stored, int shownStored,
             int first, int last) {
    const std::size_t modelStart = StoredRowStart(model.columns, stored);
    const std::size_t shownStart = StoredRowStart(model.columns, shownStored);
    const unsigned char* modelBytes = model.bytes + modelStart;
    const std::uint8_t* modelColours = model.colours + modelStart;
    unsigned char* shownBytes = frames.shown.cellBytes.data() + shownStart;
    std::uint8_t* shownColours = frames.shown.cellColours.data() + shownStart;
    platform::FrameDisplay& display = *frames.display;
    if (frames.shown.rowOverwritten[shownStored] != 0) {
        SendCells(display, model.columns, row, modelBytes, modelColours, first, last);
    } else {
        int column = first;
        while (column <= last) {
            while (column <= last &&
                   Same(modelBytes, modelColours, shownBytes, shownColours, column))
                ++column;
            if (column > last)
                break;
            // A run of changed cells, with the short gaps of unchanged ones inside it.
            const int runStart = column;
            int runEnd = column;
            int unchanged = 0;
            for (++column; column <= last && unchanged < GapWorthSending; ++column) {
                if (Same(modelBytes, modelColours, shownBytes, shownColours, column)) {
                    ++unchanged;
                } else {
                    unchanged = 0;
                    runEnd = column;
                }
            }
            SendCells(display, model.columns, row, modelBytes, modelColours, runStart, runEnd);
            column = runEnd + 1;
        }
    }
    const auto count = static_cast<std::size_t>(last - first + 1);
    std::memcpy(shownBytes + first - 1, modelBytes + first - 1, count);
    std::memcpy(shownColours + first - 1, modelColours + first - 1, count);
}

}  // namespace

void StartFrames(Frames& frames, const ModelCells& model) {
    const auto cells =
        static_cast<std::size_t>(model.columns) * static_cast<std::size_t>(model.rows);
    frames.shown.cellBytes.assign(model.bytes, model.bytes + cells);
    frames.shown.cellColours.assign(model.colours, model.colours + cells);
    frames.shown.topRow = model.topRow;
    frames.shown.rowOverwritten.assign(static_cast<std::size_t>(model.rows), 0);
    FramePace& pace = frames.pace;
    pace.firstChanged.assign(static_cast<std::size_t>(model.rows), 0);
    pace.lastChanged.assign(static_cast<std::size_t>(model.rows), 0);
    NoChanges(pace, model.rows, model.columns);
    pace.quietUntil = platform::SteadyMicroseconds() + QuietStartMicroseconds;
    pace.nextFrameAt = pace.quietUntil;
    // Whatever was on the display before the program stays where the program does not
    // write, as the first frame does not know it.
    ForgetShownRows(frames);
}

void SendFrame(Frames& frames, const ModelCells& model) {
    FramePace& pace = frames.pace;
    platform::FrameDisplay& display = *frames.display;
    const std::int64_t start = platform::SteadyMicroseconds();
    if (pace.cleared) {
        // The rows scrolled since the clear hold blanks or cells written since, which are
        // noted as changed: on the cleared display they need no scroll.
        display.Clear(pace.clearColour);
        ShowBlank(frames.shown, pace.clearColour);
    } else if (pace.scrolls > 0 && pace.scrolls < model.rows) {
        display.ScrollRows(pace.scrolls, pace.scrollColour);
        ShowScrolled(frames.shown, model, pace.scrolls, pace.scrollColour);
    }
    // Rows scrolled past every row of the display are all noted as changed whole: each is
    // sent over what the display shows in its place, for the cells that differ (a new
    // progress line over an old one differs in its number only).
    for (int row = 1; row <= model.rows; ++row) {
        const int stored = (model.topRow + row - 1) % model.rows;
        const int first = pace.firstChanged[stored];
        const int last = pace.lastChanged[stored];
        if (first > last)
            continue;
        SendRow(frames, model, row, stored, (frames.shown.topRow + row - 1) % model.rows, first,
                last);
    }
    display.Cursor(model.cursorColumn, model.cursorRow);
    display.Flush();
    NoChanges(pace, model.rows, model.columns);
    pace.scrolls = 0;
    pace.cleared = false;
    pace.pending = false;
    // A frame that took long to write (a slow line) keeps the next one away four times as
    // long, so sending takes at most a fifth of the run; up to a second, as a write that
    // waited for the user (XOFF) says nothing of the line.
    const std::int64_t end = platform::SteadyMicroseconds();
    const std::int64_t wait =
        std::min<std::int64_t>(4 * (end - start), LongestFrameWaitMicroseconds);
    pace.nextFrameAt = std::max({pace.quietUntil, start + FrameIntervalMicroseconds, end + wait});
}

void SendDueFrame(Frames& frames, const ModelCells& model, std::int64_t now) {
    // A line that can tell what it has not yet sent (a serial line) gets no new frame on
    // top of the last one: a frame that waits in the line only grows staler.
    if (frames.display->StillSending()) {
        frames.pace.nextFrameAt = now + StillSendingMicroseconds;
        return;
    }
    SendFrame(frames, model);
}

void ForgetShownRows(Frames& frames) {
    std::fill(frames.shown.rowOverwritten.begin(), frames.shown.rowOverwritten.end(), 1);
}

}  // namespace areaflag
