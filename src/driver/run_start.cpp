#include "driver/run_start.h"

#include "driver/clean_base_path.h"
#include "driver/range_check.h"
#include "driver/run_explanation.h"
#include "driver/run_lock.h"

namespace areaflag {

void StartRun(AreaStore& store, const Text& commandTail, AreaFileOpening opening, RunStart& start) {
    start.step = RunStep::ReadConfiguration;
    start.config = ReadRunConfig(commandTail);

    // The count opens the data file under line 1 exactly as read; the record read with the
    // open is not used.
    start.step = RunStep::CountAreas;
    try {
        store.files = MakeBoardFiles(start.config.BasePath);
        OpenAndReadRecord(store, 1, opening);
        if (opening != AreaFileOpening::ReadOnly)
            LockBoardForRun(store);
        start.AreaCount = AreaCountOf(CountAreas(store));
        CloseAreaFile(store);
    } catch (Failure& failure) {
        // The data file's name came from line 1; the words after the report say so.
        failure.detail.origin = ConfigLineWords(start.config, 1, start.config.BasePath) +
                                BasePathHints(start.config.BasePath);
        throw;
    }

    start.step = RunStep::CheckRange;
    try {
        CheckRange(start.config.FirstArea, start.config.LastArea, start.AreaCount);
    } catch (CheckMessage& message) {
        message.explanation = RangeWords(start.config, start.AreaCount, store.files);
        throw;
    }

    // From the backup on, the cleaned base path serves.
    start.BasePath = CleanBasePath(start.config.BasePath);
    store.files = MakeBoardFiles(start.BasePath);
    start.step = RunStep::Ready;
}

}  // namespace areaflag
