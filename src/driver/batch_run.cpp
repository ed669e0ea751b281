/*
 * Runs the job in a fixed order: start the run and read its configuration, back up the data file,
 * then read, change and write one record after another. The backup comes before the loop because
 * the loop opens the file that was backed up.
 */
#include "driver/batch_run.h"

#include <cstdint>

#include "areastore/field_accessors.h"
#include "areastore/record_guard.h"
#include "driver/backup.h"
#include "driver/run_settings.h"
#include "driver/run_start.h"

namespace areaflag {

namespace {

const Text ProgressText = "Processing File Area #";

}  // namespace

void RunBatch(Console& console, AreaStore& store, const Text& commandTail) {
    ClearScreen(console);
    RunStart start;
    StartRun(store, commandTail, AreaFileOpening::FallBackAndCreate, start);
    const RunConfig& config = start.config;

    PrintText(console, "Backing up FAREA.DAT to FAREA.001");
    EndLine(console);
    EndLine(console);
    EndLine(console);
    const RunSettings settings = ReadRunSettings();
    // Stored before the backup and the loop, so that the store has the configured wait from here
    // on.
    store.lockWaitSeconds = settings.lockWaitSeconds;
    BackUpAreaFile(console, start.BasePath, store, settings);

    const std::int16_t loopBound = config.LastArea;
    // The counter is wider than the area number: with a last area of 32767, a 16-bit counter could
    // not step past the bound to end the loop.
    for (std::int32_t area = config.FirstArea; area <= loopBound; ++area) {
        const auto areaNumber = static_cast<std::int16_t>(area);
        PrintLineWithNumber(console, ProgressText, areaNumber);
        OpenAndReadRecord(store, areaNumber, AreaFileOpening::BackedUpFile);
        SetFlagBit4(store.AreaBuffer, config.SwitchOn);
        WriteRecordAndClose(store, areaNumber);
    }
    CheckLastAreaWrite(store);
}

}  // namespace areaflag
