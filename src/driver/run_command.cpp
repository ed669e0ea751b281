#include "driver/run_command.h"

#include <string>

#include "failure/refusal_table.h"
#include "platform/process.h"

namespace areaflag {

bool FindInterpreter(Text& program) {
    std::string comspec;
    if (!platform::FindEnvironment("COMSPEC", comspec))
        return false;
    program = TrimLeadingSpaces(comspec);
    return true;
}

CommandOutcome RunCommand(Console& con, const Text& command, FailureSite site) {
    Text program;
    if (!FindInterpreter(program))
        RaiseFailure(FailureNumber::InvalidArgument, site);
    const Text commandText = command.substr(0, MaxCommandLength);

    HandDisplayOver(con);
    const platform::InterpreterRun run = platform::RunInterpreter(program, commandText);
    TakeDisplayBack(con);
    if (run.refusal != platform::Refusal::None) {
        FailureDetail detail;
        detail.name = program;
        RaiseRefusal(run.refusal, site, detail);
    }
    return CommandOutcome{run.exited, run.exitStatus, run.signalNumber};
}

}  // namespace areaflag
