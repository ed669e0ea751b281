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

Text FailureReportText(const Failure& failure) {
    Text report = "Error" + ReportNumber(ExitStatusFor(failure.number));
    if (const std::uint32_t location = FailureLocation(failure.site); location != 0)
        report += " at pgm-ctr:" + ReportNumber(location);
    return report;
}

int ShowFailureReport(Console& con, const Failure& failure) {
    con.TextColour = 7;
    EndLine(con);
    WriteCharacters(con, FailureReportText(failure));
    ShowScreenNow(con);
    return ExitStatusFor(failure.number);
}

int ShowCheckMessage(Console& con, const CheckMessage& message) {
    PrintText(con, message.text);
    EndLine(con);
    ShowScreenNow(con);
    return ExitCheckMessage;
}

RunEnding EndingOf(Console& con, const std::function<void()>& run) {
    RunEnding ending;
    try {
        run();
    } catch (const CheckMessage& message) {
        ending.exitStatus = ShowCheckMessage(con, message);
        ending.message = message;
    } catch (const Failure& failure) {
        ending.exitStatus = ShowFailureReport(con, failure);
        ending.failure = failure;
    } catch (const std::bad_alloc&) {
        const Failure failure{FailureNumber::OutOfMemory, FailureSite{}};
        ending.exitStatus = ShowFailureReport(con, failure);
        ending.failure = failure;
    }
    return ending;
}

}  // namespace areaflag
