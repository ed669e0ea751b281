#include "driver/command.h"

#include <string>
#include <utility>

#include "failure/failure_table.h"
#include "platform/process.h"

namespace areaflag {

bool FindInterpreter(Text& program) {
    std::string comspec;
    if (!platform::FindEnvironment("COMSPEC", comspec))
        return false;
    program = TrimLeadingSpaces(comspec);
    return true;
}

Text InterpreterToStart(FailureSite site) {
    Text program;
    if (!FindInterpreter(program)) {
        FailureDetail detail;
        detail.action = Action::FindInterpreter;
        RaiseFailure(FailureNumber::InvalidArgument, site, std::move(detail));
    }
    return program;
}

void RaiseStartRefusal(const Text& program, platform::InterpreterRun& run, FailureSite site) {
    FailureDetail detail;
    detail.action = Action::StartInterpreter;
    detail.name = program;
    detail.hostPath = std::move(run.hostPath);
    detail.reason = std::move(run.reason);
    RaiseRefusal(run.refusal, site, std::move(detail));
}

CommandOutcome RunCommand(Console& con, const Text& command, FailureSite site, RunEffects& effects,
                          const platform::File* boardLock) {
    const Text program = InterpreterToStart(site);
    const Text commandText = command.substr(0, MaxCommandLength);

    HandDisplayOver(con);
    InterpreterOutcome outcome = effects.RunInterpreter(program, commandText, boardLock);
    TakeDisplayBack(con);
    platform::InterpreterRun& run = outcome.run;
    if (run.refusal != Refusal::None)
        RaiseStartRefusal(program, run, site);
    return CommandOutcome{program, run.exited, run.exitStatus, run.signalNumber,
                          std::move(outcome.copyRefused)};
}

}  // namespace areaflag
