#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display.h"

namespace areaflag {

// The frames of a display that takes them: the display, what it shows as the frames sent
// so far have left it, and what the model changed since the last frame.

// What the display shows: its cells, as a ring in screen order from `topRow` on as the
// model's are, and for each stored row whether another program (the command interpreter)
// may have written over it since.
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

// A display that takes frames, with what it shows and the pace; no display, no frames.
struct Frames {
    std::unique_ptr<platform::FrameDisplay> display;
    ShownScreen shown;
    FramePace pace;
};

// The screen model as a frame reads it: rows * columns cells, row by row, as a ring from
// the stored row `topRow` on, and the program's cursor (1-based).
struct ModelCells {
    int columns = 80;
    int rows = 25;
    const unsigned char* bytes = nullptr;
    const std::uint8_t* colours = nullptr;
    int topRow = 0;
    int cursorColumn = 1;
    int cursorRow = 1;
};

// Sets the frames up: the display is taken to show the model as it stands.
void StartFrames(Frames& frames, const ModelCells& model);

// Sends the display the difference between the model and what it shows: the rows scrolled
// the display's way, then the changed cells of each row, the cursor, and a flush.
void SendFrame(Frames& frames, const ModelCells& model);

// The frame that is due at `now` (platform::SteadyMicroseconds), unless the display is still
// sending the last one: then it is asked again a little later.
void SendDueFrame(Frames& frames, const ModelCells& model, std::int64_t now);

// Another program has written to the display: every row it shows may differ from what the
// frames left there. A row keeps what the other program left except where the model is
// written again, as on a display that is sent every change.
void ForgetShownRows(Frames& frames);

// Notes the columns `first` to `last` of the model's stored row `stored` as changed.
inline void NoteChanged(FramePace& pace, int stored, int first, int last) {
    if (first < pace.firstChanged[stored])
        pace.firstChanged[stored] = first;
    if (last > pace.lastChanged[stored])
        pace.lastChanged[stored] = last;
    pace.pending = true;
}

}  // namespace areaflag
