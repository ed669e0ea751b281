#include "console/run_end.h"

#include <new>

namespace areaflag {

namespace {

// A number as the report shows it: the sign character and the digits, no trailing blank.
// Locations reach past the range of a 16-bit number (the area store is module 1).
Text ReportNumber(long long number) {
    Text text = NumberText(number);
    text.pop_back();
    return text;
}

}  // namespace

Text FailureReportText(const RunStop& failure) {
    Text report = "Error" + ReportNumber(ExitStatusFor(failure.number));
    if (const std::uint32_t location = FailureLocation(failure.site); location != 0)
        report += " at pgm-ctr:" + ReportNumber(location);
    return report;
}

int ShowRunStop(Console& con, const RunStop& stop) {
    if (stop.IsMessage()) {
        PrintText(con, stop.message);
        EndLine(con);
    } else {
        con.TextColour = 7;
        EndLine(con);
        WriteCharacters(con, FailureReportText(stop));
    }
    ShowScreenNow(con);
    return ExitStatusOf(stop);
}

std::optional<RunStop> EndingOf(Console& con, const std::function<void()>& run) {
    std::optional<RunStop> stop;
    try {
        run();
    } catch (const RunStop& raised) {
        stop = raised;
    } catch (const std::bad_alloc&) {
        stop = RunStop{FailureNumber::OutOfMemory, FailureSite{}, {}, {}, {}};
    }
    if (stop)
        ShowRunStop(con, *stop);
    return stop;
}

}  // namespace areaflag
