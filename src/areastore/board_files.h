#pragma once

#include "platform/files.h"
#include "text/text.h"

namespace areaflag {

// The fixed names that follow the base path.
constexpr char DataFileName[] = "\\MWORK\\FAREA.DAT";
constexpr char CopySourceName[] = "\\mwork\\farea.dat";
constexpr char BackupName[] = "\\mwork\\farea.001";

// The board's files under one base path, made once from it and held by value. The data
// file's name is prepared for the many opens of a run. The backup command names its source
// and its target in lower case, as it always has; the backup gets the target's name
// whoever makes the copy.
struct BoardFiles {
    platform::FileName dataFile;  // BasePath + DataFileName
    Text copySource;              // BasePath + CopySourceName
    Text backup;                  // BasePath + BackupName
    Text origin;                  // in words, where the base path came from; may be empty
};

// Each name is the base path and the fixed name joined as they stand, nothing inserted or
// removed between the two. Failure 15 at the data file's join when the base path is too
// long for them. `origin` goes with every failure of the files' names.
BoardFiles MakeBoardFiles(const Text& basePath, const Text& origin = {});

}  // namespace areaflag
