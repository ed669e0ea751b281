#pragma once

// A rehearsal of a run: the run's own steps up to its backup, with the data file opened
// read-only, and then the questions the run would meet before it changed a record,
// answered without starting, creating or writing anything. Every answer is the value the
// run itself would end with: the same failure, the same check message.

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
};

Rehearsal RehearseRun(AreaStore& store, const Text& commandTail, TextEncoding encoding);

}  // namespace areaflag
