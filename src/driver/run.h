#pragma once

// A run of areaflag: the main routine, the steps before the backup, and the whole job
// from the cleared screen to the last area, which a dry run takes too (rehearsal.h).

#include <cstdint>
#include <string>
#include <vector>

#include "areastore/area_file.h"
#include "console/console.h"
#include "driver/configuration.h"
#include "driver/run_effects.h"
#include "messages/help.h"
#include "messages/shown_text.h"
#include "text/text.h"

namespace areaflag {

// What the steps of a run before its backup have found; each step fills its part as it
// completes.
struct PreparedRun {
    RunConfig config;             // BasePath as line 1 was read
    std::int16_t AreaCount = 0;   // the whole records, as a run keeps their number
    Text BasePath;                // cleaned, for the backup and the loop
    bool dataFileOpened = false;  // the count opened the data file
    bool ready = false;           // every step passed, up to the backup
};

// What a complete run did, for the line that says so: how many areas of the range it
// changed (the others held the bit as asked already), the data file and the backup.
struct CompletedRun {
    bool completed = false;
    bool undo = false;  // an undo of the last run: `changed` counts the areas put back
    std::int32_t changed = 0;
    std::string dataFile;  // host paths
    std::string backup;
    std::vector<Words> backupNotes;  // what the backup could not keep, however the run ended
};

// The steps of a run up to its backup: reads the configuration named by the command tail;
// counts the records of the data file under line 1 as read, opened as a run opens it,
// under the run lock; makes the three range checks; cleans the base path, and puts the
// board's files under it in force for the store. Throws the check message or raises the
// failure of the step that fails. `console` is shown before a wait for the run lock.
void PrepareRun(AreaStore& store, const Text& commandTail, PreparedRun& prepared, Console& console,
                RunEffects& effects);

// The whole job, from the cleared screen to the last area, on the configuration file that
// `request` names: returns when every area of the range is done, with what it did in
// `completed`; a check message or a failure is thrown to the run's owner. Every step that
// changes something, starts a program, locks the data file or reads what those made goes
// through `effects`, which the store holds from here on. Every other word of the run is
// shown once at the end; `encoding` shows the names in the words that an ending signal
// writes, which are made before the signal may come.
void PerformRun(Console& console, AreaStore& store, const RunRequest& request,
                TextEncoding encoding, PreparedRun& prepared, CompletedRun& completed,
                RunEffects& effects);

// The main routine of areaflag with the given command tail; returns the exit status.
int MainRoutine(const Text& commandTail);

}  // namespace areaflag
