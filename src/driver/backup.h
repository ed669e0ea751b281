#pragma once

#include "console/console.h"
#include "text/text.h"

namespace areaflag {

// Copies the data file under `basePath` to FAREA.001 beside it, before any record is
// changed. Throws the check message "Backup of FAREA.DAT to FAREA.001 failed!" when the
// copy does not succeed, so that no record is ever changed without its backup.
void BackUpAreaFile(Console& console, const Text& basePath);

}  // namespace areaflag
