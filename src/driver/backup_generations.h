#pragma once

#include <vector>

#include "areastore/area_file.h"
#include "driver/run_effects.h"
#include "text/text.h"

namespace areaflag {

// The backups beside the data file: FAREA.001, the newest, and with more than one kept,
// FAREA.002 to FAREA.00N, older in turn. While a new FAREA.001 is made, the old one is kept
// aside in MWORK under a hidden name, until the data file changes: the backups' new state
// (the hidden name dropped, the generations moved up) becomes final just before the first
// write that changes a byte of the data file. A run that ends before (killed, its copy
// failed, a failure or nothing to change) leaves the backups as they were, or at most the
// hidden name beside FAREA.001, which the next run gives its name back before it starts
// its own backup. The names are used only for files plainly the board's. Every move and
// removal goes through the run's `effects`.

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

// Checks that the hidden name and FAREA.002 to FAREA.00N, for `backups`, hold nothing or a
// file plainly the board's (platform::TrustOfName; the hidden name may be a second name of
// FAREA.001, as the program's own copy makes it). Anything else stops the run with failure
// 75 at MainPosition::TrustBackupNames, before anything is moved, naming the file and
// what it is.
void CheckBackupNames(const BoardFiles& files, int backups);

// Removes the temporaries that a copy ended before its rename left beside FAREA.001, where
// they are the run's own; the others stay, each named in a note.
std::vector<Words> ClearLeftoverCopiesOf(const BoardFiles& files, RunEffects& effects);

// A backup kept aside by a run that ended before the data file changed is given its name
// back, over whatever stands there: it is still the last backup of the file as it is.
// Failure at MainPosition::KeepBackups when that is refused.
void PutBackLeftoverBackup(const BoardFiles& files, RunEffects& effects);

// Keeps the existing FAREA.001 (any case) aside under the hidden name, before the copy: by
// a second name where the file system has them, so that FAREA.001 stays in place, unless
// `moveAway` asks for a rename, for a copy that may write into the file under the name.
// Nothing under the hidden name is replaced: a file that came there meanwhile is failure
// 75 at MainPosition::KeepBackups.
KeptBackup KeepOldBackupAside(const BoardFiles& files, bool moveAway, RunEffects& effects);

// After a failed copy or check: the old backup back under its own name, whatever the copy
// left there. A refusal leaves the hidden name for the next run.
void PutOldBackupBack(const BoardFiles& files, const KeptBackup& kept, RunEffects& effects);

// The backups' new state once the new backup is proven, waiting for the data file's first
// change. A backup moved away has its own name back on the new file at once (the copy may
// have made it in upper case), and a new backup byte for byte equal to the old one gives
// way to the old one at once: nothing is left to do then. Commit makes the state final: the
// older generations move up by one, up to `backups`, the oldest dropped, and the old backup
// kept aside becomes FAREA.002; with one backup it is removed. Failure at
// MainPosition::KeepBackups when that is refused, before the change. Ended without Commit,
// the old backup is put back, and the generations stay as they were.
class PendingBackups {
  public:
    PendingBackups(const BoardFiles& files, const KeptBackup& kept, int backups,
                   RunEffects& effects);
    PendingBackups(const PendingBackups&) = delete;
    PendingBackups& operator=(const PendingBackups&) = delete;
    ~PendingBackups();

    void Commit();

  private:
    const BoardFiles& files_;
    RunEffects& effects_;
    KeptBackup kept_;
    int backups_;
    bool settled_ = false;
};

}  // namespace areaflag
