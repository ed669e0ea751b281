#pragma once

#include "areastore/board_files.h"
#include "text/text.h"

namespace areaflag {

// The backups beside the data file: FAREA.001, the newest, and with more than one kept,
// FAREA.002 to FAREA.00N, older in turn. While a new FAREA.001 is made, the old one is kept
// aside in MWORK under a hidden name, until the new one is proven; a run that ends before
// (killed, or its copy failed) leaves at most that hidden name beside FAREA.001, and the
// next run gives it its name back before it starts its own backup.

// The hidden name the old backup is kept under, and the name of generation `n` (1 is the
// backup itself).
Text KeptBackupName(const BoardFiles& files);
Text BackupGenerationName(const BoardFiles& files, int n);

// What was kept aside: nothing when there was no old backup or it could not be kept (then
// the copy, which needs the same directory, fails as well), else whether it had to be
// renamed, being gone from its own name until it is put back.
struct KeptBackup {
    bool kept = false;
    bool renamed = false;
    Text name;  // the backup's name as the file system had it, in its own case
};

// A backup kept aside by a run that ended before it finished its backup is given its name
// back, over whatever stands there: the loop of that run had not begun, so it is still the
// last proven backup. Failure at MainPosition::KeepBackups when that is refused.
void PutBackLeftoverBackup(const BoardFiles& files);

// Keeps the existing FAREA.001 (any case) aside under the hidden name, before the copy: by
// a second name where the file system has them, so that FAREA.001 stays in place, unless
// `moveAway` asks for a rename, for a copy that may write into the file under the name.
KeptBackup KeepOldBackupAside(const BoardFiles& files, bool moveAway);

// After a failed copy or check: the old backup back under its own name, whatever the copy
// left there. A refusal leaves the hidden name for the next run.
void PutOldBackupBack(const BoardFiles& files, const KeptBackup& kept);

// After the new backup is proven: a backup that was moved away gets its own name back on
// the new file (the copy may have made it in upper case); the older generations move up by one, up
// to `backups`, the oldest dropped, and the old backup kept aside becomes FAREA.002; with one
// backup it is removed. Failure at MainPosition::KeepBackups when that is refused, before any
// record is changed.
void KeepBackupGenerations(const BoardFiles& files, const KeptBackup& kept, int backups);

}  // namespace areaflag
