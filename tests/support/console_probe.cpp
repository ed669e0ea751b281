// A test program that starts the console as areaflag does and then carries out the
// console operations named on its command line, one argument each:
//   clear             ClearScreen
//   text:ABC          PrintText of "ABC"
//   hex:01FF0D        PrintText of the bytes written in hexadecimal
//   rep:81:x          PrintText of 81 times "x"
//   col:70            blanks printed up to column 70 of the current row
//   number:-7         PrintNumber
//   endline           EndLine
//   run:COPY a b      RunCommand
//   status            prints what the last command did: "exit N" or "signal N"
//   fail:53[:LOC]     RaiseFailure with the number (and location, default 0)
//   sleep:500         shows the whole screen now, then waits that many milliseconds
//   end[:STATUS]      ends the run there (with the exit status)
// After the last one the run ends as areaflag's does.
#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/run_end.h"
#include "console/start_up.h"
#include "driver/backup.h"
#include "platform/process.h"

namespace {

using areaflag::Text;

Text FromHex(const std::string& hex) {
    Text bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

void SleepMilliseconds(long ms) {
    timespec left{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

areaflag::CommandOutcome lastCommand;

// Thrown by "end" and an unknown operation: the run ends there with this status.
struct ProbeEnd {
    int status;
};

void Carry(areaflag::Console& con, const std::string& op) {
    using namespace areaflag;
    const std::size_t colon = op.find(':');
    const std::string verb = op.substr(0, colon);
    const std::string arg = colon == std::string::npos ? "" : op.substr(colon + 1);
    if (verb == "clear") {
        ClearScreen(con);
    } else if (verb == "text") {
        PrintText(con, arg);
    } else if (verb == "hex") {
        PrintText(con, FromHex(arg));
    } else if (verb == "rep") {
        const std::size_t sep = arg.find(':');
        PrintText(con, Text(std::stoul(arg.substr(0, sep)), arg.at(sep + 1)));
    } else if (verb == "col") {
        const int target = std::stoi(arg);
        const int now = con.cursorColumn;
        if (target > now)
            PrintText(con, Text(static_cast<std::size_t>(target - now), ' '));
    } else if (verb == "number") {
        PrintNumber(con, std::stoi(arg));
    } else if (verb == "endline") {
        EndLine(con);
    } else if (verb == "run") {
        RealRunEffects effects;
        lastCommand = RunCommand(con, arg, FailureSite{MainModule, 7}, effects);
    } else if (verb == "status") {
        PrintText(con, lastCommand.exited ? "exit " + std::to_string(lastCommand.exitStatus)
                                          : "signal " + std::to_string(lastCommand.signalNumber));
    } else if (verb == "fail") {
        const std::size_t sep = arg.find(':');
        const unsigned long location =
            sep == std::string::npos ? 0 : std::stoul(arg.substr(sep + 1));
        RaiseFailure(static_cast<FailureNumber>(std::stoi(arg.substr(0, sep))),
                     FailureSite{static_cast<std::uint16_t>(location >> 16),
                                 static_cast<std::uint16_t>(location & 0xFFFF)});
    } else if (verb == "sleep") {
        ShowScreenNow(con);
        SleepMilliseconds(std::stol(arg));
    } else if (verb == "end") {
        throw ProbeEnd{arg.empty() ? ExitComplete : std::stoi(arg)};
    } else {
        PrintText(con, "unknown probe operation: " + op);
        throw ProbeEnd{99};
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace areaflag;
    const platform::BreakKeysIgnored breakKeys;
    std::optional<Console> console = StartUp();
    if (!console)
        return ExitCheckMessage;
    int status = ExitComplete;
    const int ended = ExitStatusOf(EndingOf(*console, [&] {
        try {
            for (int i = 1; i < argc; ++i)
                Carry(*console, argv[i]);
        } catch (const ProbeEnd& end) {
            status = end.status;
        }
    }));
    return ended != ExitComplete ? ended : status;
}
