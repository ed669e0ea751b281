#pragma once

// A rehearsal of a run: the run's own steps up to its backup, with the data file opened
// read-only, and then the questions the run would meet before it changed a record,
// answered without starting, creating or writing anything. Every answer is the value the
// run itself would end with: the same failure, the same check message.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "areastore/area_file.h"
#include "driver/run.h"
#include "failure/failure.h"

namespace areaflag {

// One way a run would end before it changed a record.
struct RunStop {
    std::optional<Failure> failure;
    std::optional<CheckMessage> message;
};

struct Rehearsal {
    PreparedRun prepared;
    // The run's own steps ended the rehearsal: how the run would end, or, where the run
    // would create the missing data file that the rehearsal only finds missing, how the run
    // would end after creating it (`missingDataFile` holds the rehearsal's own failure).
    std::optional<RunStop> end;
    std::optional<Failure> missingDataFile;
    // The steps passed: what would stop the run for want of rights or tools, in the order
    // the run would meet them; none when it would reach its loop.
    std::vector<RunStop> stops;
    // None of them: the areas of the range whose bit 4 the run would change, the data
    // file's host path and where the backup would go.
    std::int32_t changing = 0;
    std::string dataFile;
    std::string backup;

    // Whether the run would complete.
    bool Completes() const { return !end && !missingDataFile && stops.empty(); }
};

// With `undo`, of an undo of the last run (the areas it would put back are `changing`).
Rehearsal RehearseRun(AreaStore& store, const Text& commandTail, TextEncoding encoding,
                      bool undo = false);

// What the rehearsal found, as lines for standard error: the check message and its words
// as the run would show them, or each way the run would end before its loop in the run's
// words with the report or message it would end with, then the notes on lines 3 and 4;
// `program` begins the lines that are the rehearsal's own ("areaflag-list"). When the run
// would complete, only the notes: the caller says what it would change.
std::vector<std::string> RehearsalLines(const Rehearsal& rehearsal, const std::string& program,
                                        TextEncoding encoding);

}  // namespace areaflag
