#include "driver/run_start.h"

#include "driver/clean_base_path.h"
#include "driver/range_check.h"

namespace areaflag {

void StartRun(AreaStore& store, const Text& commandTail, AreaFileOpening opening, RunStart& start) {
    start.step = RunStep::ReadConfiguration;
    start.config = ReadRunConfig(commandTail);

    // The count opens the data file under line 1 exactly as read; the record read with the
    // open is not used.
    start.step = RunStep::CountAreas;
    store.files = MakeBoardFiles(start.config.BasePath);
    OpenAndReadRecord(store, 1, opening);
    start.AreaCount = AreaCountOf(CountAreas(store));
    CloseAreaFile(store);

    start.step = RunStep::CheckRange;
    CheckRange(start.config.FirstArea, start.config.LastArea, start.AreaCount);

    // From the backup on, the cleaned base path serves.
    start.BasePath = CleanBasePath(start.config.BasePath);
    store.files = MakeBoardFiles(start.BasePath);
    start.step = RunStep::Ready;
}

}  // namespace areaflag
