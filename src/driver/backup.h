#pragma once

#include "areastore/area_file.h"
#include "console/console.h"
#include "driver/run_settings.h"
#include "text/text.h"

namespace areaflag {

// Copies the board's data file to its backup, before any record is changed: through the
// interpreter's COPY, or with the safe copy where the policy says the program copies it
// itself; then compares the backup with the data file. `basePath` is the cleaned base path
// that the store's files were made from. Once the backup holds the data file's bytes, the
// store's `backedUpFile` is the data file that was compared, the one the loop may change.
// Throws the check message "Backup of FAREA.DAT to FAREA.001 failed!" when the copy does
// not succeed or its result is not the data file's copy, so that no record is ever changed
// without its backup.
//
// The old FAREA.001 is kept aside until the new one is proven and put back when it is not
// (backup_generations.h); the copy and its check run under a shared lock of the whole
// data file, waited for as `settings` says; from the check on the store holds the data
// file open; after it the generations that `settings` asks for are kept.
void BackUpAreaFile(Console& console, const Text& basePath, AreaStore& store,
                    const RunSettings& settings);

}  // namespace areaflag
