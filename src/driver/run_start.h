#pragma once

#include <cstdint>

#include "areastore/area_file.h"
#include "driver/run_config.h"
#include "text/text.h"

namespace areaflag {

// The steps of a run before its backup, in their order.
enum class RunStep { ReadConfiguration, CountAreas, CheckRange, Ready };

// What the steps before the backup have found. Each step fills its part as it completes,
// and `step` names the one under way (Ready once all are done), so a caller that catches
// a check message or a failure knows how far the run came.
struct RunStart {
    RunStep step = RunStep::ReadConfiguration;
    RunConfig config;            // BasePath as line 1 was read
    std::int16_t AreaCount = 0;  // the whole records, as a run keeps their number
    Text BasePath;               // cleaned, for the backup and the loop
};

// The steps of a run up to its backup, shared by areaflag and by a rehearsal of it: reads
// the configuration named by the command tail; counts the records of the data file under
// line 1 as read, opened as `opening` says; makes the three range checks; cleans the base
// path, and puts the board's files under it in force for the store. Throws the check
// message or raises the failure of the step that fails.
void StartRun(AreaStore& store, const Text& commandTail, AreaFileOpening opening, RunStart& start);

}  // namespace areaflag
