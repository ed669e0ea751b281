#include "console/run_end.h"

#include "console/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/screen_device.h"

namespace areaflag {

namespace {

// Files closed, display and break keys given back. Nothing here can fail.
void EndSteps() {
    platform::CloseAllFiles();
    ConsoleState& con = TheConsole();
    if (con.started) {
        platform::ScreenFlush();
        platform::CloseScreen();
        con.started = false;
    }
    platform::RestoreBreakKeys();
}

// A number as the report shows it: the sign character and the digits, no trailing blank.
// Locations reach past the range of a 16-bit number (the area store is module 1).
Text ReportNumber(long long number) {
    Text text = NumberText(number);
    text.pop_back();
    return text;
}

}  // namespace

void NormalEnd(int exitStatus) {
    EndSteps();
    throw RunEnded{exitStatus, 0, 0};
}

void RaiseFailure(int failureNumber, FailureSite site) {
    const std::uint32_t location = FailureLocation(site);
    TheConsole().TextColour = 7;
    EndLine();
    Text report = "Error" + ReportNumber(failureNumber);
    if (location != 0)
        report += " at pgm-ctr:" + ReportNumber(location);
    WriteCharacters(report);
    EndSteps();
    throw RunEnded{failureNumber, failureNumber, location};
}

}  // namespace areaflag
