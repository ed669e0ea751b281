/*
 * Joins the base path with each fixed name into the board's file names, with the failure's words
 * made up beforehand.
 */
#include "areastore/board_files.h"

#include "areastore/area_sites.h"
#include "failure/failure_table.h"

namespace areaflag {

BoardFiles MakeBoardFiles(const Text& basePath, const Text& origin) {
    // The three names are equally long, so only the first join can fail.
    const FailureSite site = AreaStoreSite(AreaStorePosition::JoinDataFilePath);
    Words about = Words("cannot join line 1 with \\MWORK\\FAREA.DAT: ") +
                  FailureNumberWords(FailureNumber::TextTooLong);
    if (!origin.empty())
        about += " (" + origin + ")";
    BoardFiles files;
    // This join has to stay first: it alone is given `about`, so a path too long for a later one
    // would go unexplained.
    files.dataFile = platform::MakeFileName(JoinText(basePath, DataFileName, site, about));
    files.copySource = JoinText(basePath, CopySourceName, site);
    files.backup = JoinText(basePath, BackupName, site);
    files.origin = origin;
    return files;
}

}  // namespace areaflag
