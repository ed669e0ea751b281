#include "areastore/board_files.h"

#include "areastore/area_sites.h"

namespace areaflag {

BoardFiles MakeBoardFiles(const Text& basePath, const Text& origin) {
    // The three names are equally long, so only the first join can fail.
    const FailureSite site = AreaStoreSite(AreaStorePosition::JoinDataFilePath);
    FailureDetail about;
    about.action = Action::JoinDataFilePath;
    about.origin = origin;
    BoardFiles files;
    files.dataFile = platform::MakeFileName(JoinText(basePath, DataFileName, site, about));
    files.copySource = JoinText(basePath, CopySourceName, site);
    files.backup = JoinText(basePath, BackupName, site);
    files.origin = origin;
    return files;
}

}  // namespace areaflag
