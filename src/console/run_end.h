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
Text FailureReportText(const Failure& failure);

// The failure report on the screen: colour 7, a line end, then the report's text with no
// line end of its own. Returns the failure's exit status.
int ShowFailureReport(Console& con, const Failure& failure);

// A check message of the program's own as one line. Returns ExitCheckMessage.
int ShowCheckMessage(Console& con, const CheckMessage& message);

// How a run ended: its exit status, and the failure or the check message that ended it,
// for what is said once the display is given back.
struct RunEnding {
    int exitStatus = ExitComplete;
    std::optional<Failure> failure;
    std::optional<CheckMessage> message;
};

// Runs `run` and turns the way it ended into what the screen shows and the exit status:
// ExitComplete when it returns, the check message or the failure report when it throws
// one (running out of memory anywhere is failure 7 at location 0).
RunEnding EndingOf(Console& con, const std::function<void()>& run);

}  // namespace areaflag
