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

int ShowFailureReport(Console& con, const Failure& failure) {
    const std::uint32_t location = FailureLocation(failure.site);
    const int number = ExitStatusFor(failure.number);
    con.TextColour = 7;
    EndLine(con);
    Text report = "Error" + ReportNumber(number);
    if (location != 0)
        report += " at pgm-ctr:" + ReportNumber(location);
    WriteCharacters(con, report);
    return number;
}

int ShowCheckMessage(Console& con, const CheckMessage& message) {
    PrintText(con, message.text);
    EndLine(con);
    return ExitCheckMessage;
}

int RunToEnd(Console& con, const std::function<void()>& run) {
    try {
        run();
        return ExitComplete;
    } catch (const CheckMessage& message) {
        return ShowCheckMessage(con, message);
    } catch (const Failure& failure) {
        return ShowFailureReport(con, failure);
    } catch (const std::bad_alloc&) {
        return ShowFailureReport(con, Failure{FailureNumber::OutOfMemory, FailureSite{}});
    }
}

}  // namespace areaflag
