#pragma once

// A dry run: the run itself (PerformRun), with every step that would change something,
// start a program, lock the data file or read what those made answered instead of done
// (run_effects.h), and a console without a display. Each answer is what the step would
// meet, from the platform's access checks and lock probes; the run's own code raises on
// it as on the real step's refusal, so the dry run ends where and as the run would.
// Where the run would wait for a lock held now, the dry run says so and goes on; what it
// cannot know before the run (whether an interpreter it does not know copies), it says.

#include <optional>
#include <string>
#include <vector>

#include "areastore/area_file.h"
#include "driver/run.h"
#include "failure/failure.h"

namespace areaflag {

// The exit status of a dry run that would complete but for what it cannot know.
constexpr int ExitCannotKnow = 3;

struct Rehearsal {
    PreparedRun prepared;
    CompletedRun completed;  // `completed` set: the run would complete
    // What the dry run met on its way that does not end the run, in the order met: a wait
    // the run would make, what the dry run cannot know.
    std::vector<Words> notes;
    bool cannotKnow = false;
    // How the run would stop otherwise, where the run would stop first.
    std::optional<RunStop> stop;
    // The data file is missing and the run would create it empty: `missingDataFile` holds
    // the open's failure, and `stop` the range check's end on the empty file.
    std::optional<RunStop> missingDataFile;

    bool Completes() const { return completed.completed; }
    // 0 would complete, 1 would stop, ExitCannotKnow.
    int ExitStatus() const {
        return !Completes() ? ExitCheckMessage : cannotKnow ? ExitCannotKnow : ExitComplete;
    }
};

// The dry run of areaflag on the configuration file that `commandTail` names; with `undo`,
// of an undo of the last run.
Rehearsal RehearseRun(AreaStore& store, const Text& commandTail, TextEncoding encoding,
                      bool undo = false);

// What the dry run found, as lines for standard error: what it met on its way, then the
// check message and its words as the run would show them, or the way the run would end in
// the run's words with the report or message it would end with, then the notes on lines
// 3 and 4; `program` begins the lines that are the dry run's own ("areaflag-list"). When
// the run would complete, the caller says what it would change.
std::vector<std::string> RehearsalLines(const Rehearsal& rehearsal, const std::string& program,
                                        TextEncoding encoding);

}  // namespace areaflag
