#include "driver/batch_run.h"

#include <cstdint>

#include "areastore/area_file.h"
#include "areastore/field_accessors.h"
#include "console/console.h"
#include "driver/backup.h"
#include "driver/run_config.h"

namespace areaflag {

namespace {

// Larger files keep their first 32,767 records addressable instead of wrapping around.
constexpr std::int32_t MaxAreaCount = 32767;

const Text ProgressText = "Processing File Area #";

// Line feeds, then carriage returns, off both ends; bytes inside stay.
Text CleanBasePath(const Text& basePath) {
    const Text lineFeed(1, '\n');
    const Text carriageReturn(1, '\r');
    Text cleaned = TrimTrailingAny(TrimLeadingAny(basePath, lineFeed), lineFeed);
    return TrimTrailingAny(TrimLeadingAny(cleaned, carriageReturn), carriageReturn);
}

void CheckRange(std::int16_t firstArea, std::int16_t lastArea, std::int16_t areaCount) {
    if (firstArea < 1 || firstArea > areaCount) {
        EndWithMessage("Invalid configuration file - Line 3!");
    }
    if (lastArea > areaCount)
        EndWithMessage("Invalid configuration file - Line 4!");
    if (lastArea < firstArea) {
        EndWithMessage("The beginning file area can't be higher than the ending!");
    }
}

}  // namespace

void RunBatch(const Text& commandTail) {
    StartUp();
    ClearScreen();
    const RunConfig config = ReadRunConfig(commandTail);

    Text BasePath = config.BasePath;
    AreaStore store;
    store.BasePath = &BasePath;

    OpenAndReadRecord(store, 1);
    const std::int32_t counted = CountAreas(store);
    CloseAreaFile(store);
    const auto AreaCount =
        static_cast<std::int16_t>(counted < MaxAreaCount ? counted : MaxAreaCount);

    CheckRange(config.FirstArea, config.LastArea, AreaCount);
    BasePath = CleanBasePath(BasePath);

    PrintText("Backing up FAREA.DAT to FAREA.001");
    EndLine();
    EndLine();
    EndLine();
    BackUpAreaFile(BasePath);

    const std::int16_t loopBound = config.LastArea;
    for (std::int32_t area = config.FirstArea; area <= loopBound; ++area) {
        const auto areaNumber = static_cast<std::int16_t>(area);
        PrintText(ProgressText);
        PrintNumber(areaNumber);
        EndLine();
        OpenAndReadRecord(store, areaNumber);
        SetFlagBit4(store.AreaBuffer, config.SwitchOn);
        WriteRecordAndClose(store, areaNumber);
    }
    NormalEnd();
}

}  // namespace areaflag
