#pragma once

#include <functional>
#include <optional>

#include "console/console.h"
#include "failure/failure.h"

namespace areaflag {

// How a run ends on the screen. The run itself only throws (RaiseFailure,
// EndWithMessage) or returns; its owner calls EndingOf, the one handler, and the scopes
// of the run then close the files, give the display back and restore the break keys.

// The failure report's text: "Error" with the failure number and, unless the location is
// 0, " at pgm-ctr:" with the location, each number after its sign character (a blank).
Text FailureReportText(const RunStop& failure);

// How the run stopped, on the screen: a failure report (colour 7, a line end, then the
// report's text with no line end of its own) or a message of the program's own as one
// line. Returns the exit status.
int ShowRunStop(Console& con, const RunStop& stop);

// Runs `run` and shows how it stopped: nothing when it returns, the message or the
// failure report when it throws one (running out of memory anywhere is failure 7 at
// location 0). The stop is kept for what is said once the display is given back.
std::optional<RunStop> EndingOf(Console& con, const std::function<void()>& run);

}  // namespace areaflag
