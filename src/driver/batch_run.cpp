#include "driver/batch_run.h"

#include <cstdint>

#include "areastore/field_accessors.h"
#include "driver/backup.h"
#include "driver/range_check.h"
#include "driver/run_config.h"

namespace areaflag {

namespace {

const Text ProgressText = "Processing File Area #";

}  // namespace

void RunBatch(Console& console, AreaStore& store, const Text& commandTail) {
    ClearScreen(console);
    const RunConfig config = ReadRunConfig(commandTail);

    // The first open uses line 1 exactly as read; the cleaned form serves from the backup on.
    Text BasePath = config.BasePath;
    store.BasePath = BasePath;
    OpenAndReadRecord(store, 1);
    const std::int16_t AreaCount = AreaCountOf(CountAreas(store));
    CloseAreaFile(store);

    CheckRange(config.FirstArea, config.LastArea, AreaCount);
    BasePath = CleanBasePath(BasePath);
    store.BasePath = BasePath;

    PrintText(console, "Backing up FAREA.DAT to FAREA.001");
    EndLine(console);
    EndLine(console);
    EndLine(console);
    BackUpAreaFile(console, BasePath);

    const std::int16_t loopBound = config.LastArea;
    for (std::int32_t area = config.FirstArea; area <= loopBound; ++area) {
        const auto areaNumber = static_cast<std::int16_t>(area);
        PrintText(console, ProgressText);
        PrintNumber(console, areaNumber);
        EndLine(console);
        OpenAndReadRecord(store, areaNumber);
        SetFlagBit4(store.AreaBuffer, config.SwitchOn);
        WriteRecordAndClose(store, areaNumber);
    }
}

}  // namespace areaflag
