#include "areastore/board_files.h"

#include "areastore/area_sites.h"

namespace areaflag {

BoardFiles MakeBoardFiles(const Text& basePath) {
    // The three names are equally long, so only the first join can fail.
    const FailureSite site = AreaStoreSite(AreaStorePosition::JoinDataFilePath);
    BoardFiles files;
    files.dataFile = platform::MakeFileName(JoinText(basePath, DataFileName, site));
    files.copySource = JoinText(basePath, CopySourceName, site);
    files.backup = JoinText(basePath, BackupName, site);
    return files;
}

}  // namespace areaflag
