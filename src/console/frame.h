#pragma once

#include "console/console.h"

namespace areaflag {

// The frames of a display that takes them: what the model changed since the last frame is
// kept in `con.pace`, what the display shows in `con.shown`.

// Sets a console with a display that takes frames up for them: the display is taken to
// show the model as it stands.
void StartFrames(Console& con);

// Sends the display the difference between the model and what it shows: the rows scrolled
// the display's way, then the changed cells of each row, the cursor, and a flush.
void SendFrame(Console& con);

// The frame that is due at `now` (platform::SteadyMicroseconds), unless the display is still
// sending the last one: then it is asked again a little later.
void SendDueFrame(Console& con, std::int64_t now);

// Another program has written to the display: every row it shows may differ from what the
// frames left there. A row keeps what the other program left except where the model is
// written again, as on a display that is sent every change.
void ForgetShownRows(Console& con);

// Notes the columns `first` to `last` of the model's stored row `stored` as changed.
inline void NoteChanged(Console& con, int stored, int first, int last) {
    FramePace& pace = con.pace;
    if (first < pace.firstChanged[stored])
        pace.firstChanged[stored] = first;
    if (last > pace.lastChanged[stored])
        pace.lastChanged[stored] = last;
    pace.pending = true;
}

}  // namespace areaflag
