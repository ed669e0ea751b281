#pragma once

#include "areastore/board_files.h"
#include "console/console.h"
#include "text/text.h"

namespace areaflag {

// Copies the board's data file to its backup, before any record is changed: through the
// interpreter's COPY, or with the safe copy where the policy says the program copies it
// itself. `basePath` is the cleaned base path that `files` were made from. Throws the check
// message "Backup of FAREA.DAT to FAREA.001 failed!" when the copy does not succeed, so
// that no record is ever changed without its backup.
void BackUpAreaFile(Console& console, const Text& basePath, const BoardFiles& files);

}  // namespace areaflag
