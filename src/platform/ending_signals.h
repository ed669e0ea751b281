#pragma once

#include <cstdint>
#include <string>

namespace areaflag::platform {

// The last line a run leaves when it is ended from outside (SIGTERM, SIGHUP; Windows
// has no such signals): `lead`, the signal's name, then what the run has done. The caller
// makes the words in the main flow, before the signal can come; the handler only puts
// them together with the digits of the last area done, and writes them below the screen
// (on a terminal) or as the last line of the log. Nothing here draws on the screen model.
//
// While no words are set, an ending signal leaves none (no run has begun).

// Words that stay the same however far the run gets: "<lead>SIGTERM<after>".
void SetEndingWords(const std::string& lead, const std::string& after);

// Words that follow the last area whose write has returned (NoteAreaDone):
// before `first` is done, "<lead>SIGTERM<noneDone>"; once `last` is done,
// "<lead>SIGTERM<allDone>"; in between, with N the last area done,
// "<lead>SIGTERM<doneHead>N<doneMiddle>N+1<doneTail>".
struct AreaEndingWords {
    std::string lead;
    std::int32_t first = 1;
    std::int32_t last = 1;
    std::string noneDone;
    std::string doneHead;
    std::string doneMiddle;
    std::string doneTail;
    std::string allDone;
};
void SetEndingWords(const AreaEndingWords& words);

// The write of `area` has returned: from now on it counts as done. No more than a store,
// so that it costs nothing in the loop.
void NoteAreaDone(std::int32_t area);

}  // namespace areaflag::platform
