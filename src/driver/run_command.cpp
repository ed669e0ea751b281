/*
 * Runs one command through the interpreter that COMSPEC names, with the display handed over for as
 * long as it runs. A missing COMSPEC raises the failure before the display is touched.
 */
#include "driver/run_command.h"

#include <string>

#include "failure/refusal_table.h"
#include "platform/process.h"

namespace areaflag {

CommandOutcome RunCommand(Console& con, const Text& command, FailureSite site) {
    std::string comspec;
    if (!platform::FindEnvironment("COMSPEC", comspec))
        RaiseFailure(FailureNumber::InvalidArgument, site);
    const Text program = TrimLeadingSpaces(comspec);
    const Text commandText = command.substr(0, MaxCommandLength);

    HandDisplayOver(con);
    const platform::InterpreterRun run = platform::RunInterpreter(program, commandText);
    // Comes before the refusal is looked at, so a failed start is also raised with the display
    // taken back.
    TakeDisplayBack(con);
    if (run.refusal != platform::Refusal::None)
        RaiseRefusal(run.refusal, site);
    return CommandOutcome{run.exited, run.exitStatus, run.signalNumber};
}

}  // namespace areaflag
