#pragma once

#include <cstddef>

#include "console/console.h"
#include "driver/run_effects.h"
#include "failure/failure.h"
#include "platform/process.h"
#include "text/text.h"

namespace areaflag {

// The longest command text the interpreter is handed.
constexpr std::size_t MaxCommandLength = 124;

// What the interpreter did, handed back to the caller.
struct CommandOutcome {
    Text program;         // the interpreter that ran it
    bool exited = false;  // ended by itself, not by a signal
    int exitStatus = 0;
    int signalNumber = 0;  // the signal that ended it, when one did
    // What a dry run knows its COPY would be refused (refusal None: nothing).
    platform::AccessAnswer copyRefused;

    // The command did its job: it ended by itself with status 0.
    bool Succeeded() const { return exited && exitStatus == 0; }
};

// The interpreter that COMSPEC names, as RunCommand starts it (leading blanks left out);
// false when COMSPEC is not set.
bool FindInterpreter(Text& program);

// The interpreter that COMSPEC names; failure 5 at `site` when it is not set.
Text InterpreterToStart(FailureSite site);

// The failure for an interpreter that could not be started, with what the start knew.
[[noreturn]] void RaiseStartRefusal(const Text& program, platform::InterpreterRun& run,
                                    FailureSite site);

// Runs the command through the interpreter named by COMSPEC and waits for it, with the
// display handed over to it for that time. Only the first MaxCommandLength characters of
// the command are passed. Raises failure 5 when COMSPEC is missing, and the refusal's
// failure when the interpreter cannot be started. The interpreter and whatever it starts
// hold `boardLock`, the run lock's handle, for as long as they live. The interpreter is
// run through `effects`.
CommandOutcome RunCommand(Console& con, const Text& command, FailureSite site, RunEffects& effects,
                          const platform::File* boardLock = nullptr);

}  // namespace areaflag
