/*
 * Runs one command line through the interpreter that COMSPEC names and reports how it ended.
 * RunCommand looks the program up before it hands the display over, so a missing COMSPEC fails
 * with the display untouched. An interpreter that cannot be started is raised as a failure, but a
 * nonzero exit status or a signal is only returned, for the caller to judge.
 */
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
        RaiseFailure(FailureNumber::InvalidArgument, site,
                     "cannot start the command interpreter: COMSPEC is not set");
    }
    return program;
}

void RaiseStartRefusal(const Text& program, platform::InterpreterRun& run, FailureSite site) {
    // The path the start worked out is shown when there is one, else the name from COMSPEC.
    const std::string& where = run.hostPath.empty() ? program : run.hostPath;
    RaiseRefusal(run.refusal, site,
                 "cannot start the command interpreter that COMSPEC names, " + Shown(where) + ": " +
                     RefusedBecause(run.refusal, run.reason) +
                     NamedUnlessShownAs("COMSPEC: ", program, where));
}

CommandOutcome RunCommand(Console& con, const Text& command, FailureSite site, RunEffects& effects,
                          const platform::File* boardLock) {
    const Text program = InterpreterToStart(site);
    // Longer commands are cut, not refused: of 130 characters the last 6 are dropped.
    const Text commandText = command.substr(0, MaxCommandLength);

    HandDisplayOver(con);
    InterpreterOutcome outcome = effects.RunInterpreter(program, commandText, boardLock);
    // Taken back before the refusal is looked at, since RaiseStartRefusal does not return and
    // would leave the display handed over.
    TakeDisplayBack(con);
    platform::InterpreterRun& run = outcome.run;
    if (run.refusal != Refusal::None)
        RaiseStartRefusal(program, run, site);
    return CommandOutcome{program, run.exited, run.exitStatus, run.signalNumber,
                          std::move(outcome.copyRefused)};
}

}  // namespace areaflag
