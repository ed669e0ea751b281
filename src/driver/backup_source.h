#pragma once

#include "text/text.h"

namespace areaflag {

// Whether the backup command's source, `basePath` and `sourceName` as the command names
// it, is the data file that the loop changes when found as the interpreter's COPY finds
// it. Where letters count, names that differ only in case (FAREA.DAT beside farea.dat,
// MWORK beside mwork) are different files, and another user's link there leads to no
// file at all.
bool CopyCommandReachesDataFile(const Text& basePath, const Text& sourceName);

}  // namespace areaflag
