/*
 * Joins base path and source name, then has the platform compare the file found there with the
 * data file.
 */
#include "driver/backup_source.h"

#include "areastore/area_file.h"
#include "driver/main_sites.h"
#include "platform/files.h"

namespace areaflag {

bool CopyCommandReachesDataFile(const Text& basePath, const Text& sourceName) {
    const Text source = JoinText(basePath, sourceName, MainSite(MainPosition::JoinBackupPaths));
    return platform::NamesSameFile(source, DataFilePath(basePath));
}

}  // namespace areaflag
