#include "driver/backup.h"

#include "driver/backup_check.h"
#include "driver/backup_generations.h"
#include "driver/backup_policy.h"
#include "driver/main_sites.h"
#include "driver/run_command.h"
#include "driver/run_lock.h"
#include "failure/refusal_table.h"
#include "platform/files.h"
#include "platform/locks.h"
#include "text/copy_refusal_line.h"

namespace areaflag {

namespace {

// The copy and its check, each as the policy says; true when the backup holds the data
// file's bytes, and then the store holds the data file that was compared, open.
bool CopyAndCheck(Console& console, const Text& command, bool ownCopy, AreaStore& store,
                  bool& interpreterRan) {
    const BoardFiles& files = store.files;
    bool copied = false;
    if (!ownCopy) {
        const CommandOutcome outcome =
            RunCommand(console, command, MainSite(MainPosition::RunBackupCommand));
        interpreterRan = true;
        copied = outcome.Succeeded();
    } else {
        // Copied the same safe way the interpreter's COPY does: the data file that the loop
        // changes, to the command's target.
        const platform::CopyOutcome outcome =
            platform::CopyFileSafely(files.dataFile.text, files.backup);
        copied = outcome.refusal == platform::Refusal::None;
        // The reason, in the words and on the row where areaflag-cmd's line would stand.
        if (!copied) {
            PrintText(console, CopyRefusalLine(outcome.refusal, outcome.failedName));
            EndLine(console);
        }
    }
    // Whoever copied and whatever they said, only a backup that holds the data file's bytes
    // counts; the file compared is the one the loop will change.
    if (copied) {
        BackupCheck check = CompareBackupWithDataFile(store.files);
        copied = check.matches;
        store.backedUpFile = check.dataFile;
        store.backedUpHandle = std::move(check.dataFileHandle);
    }
    return copied;
}

}  // namespace

void BackUpAreaFile(Console& console, const Text& basePath, AreaStore& store,
                    const RunSettings& settings) {
    const BoardFiles& files = store.files;
    // The command is joined whoever makes the copy: a base path too long for it fails
    // here (failure 15) in every case, before any file is touched.
    const Text command = BackupCommand(files);
    const bool ownCopy = OwnCopyReasonFor(command, basePath, files) != OwnCopyReason::None;
    PutBackLeftoverBackup(files);
    // Board programs that lock records wait while the file is copied and compared.
    const platform::LockOutcome shared =
        platform::ShareWholeFile(store.runLock, settings.lockWaitSeconds);
    if (shared.refusal != platform::Refusal::None) {
        FailureDetail detail;
        detail.name = files.dataFile.text;
        detail.holder = shared.holder;
        RaiseRefusal(shared.refusal, MainSite(MainPosition::ShareDataFile), std::move(detail));
    }
    // The program's own copy replaces the backup's name and leaves the old file alone, so
    // a second name keeps it; an interpreter's COPY may write into the file under the name
    // (cmd.exe's does), so the old one is moved out of its way.
    const KeptBackup kept = KeepOldBackupAside(files, !ownCopy);
    bool interpreterRan = false;
    bool copied = false;
    try {
        copied = CopyAndCheck(console, command, ownCopy, store, interpreterRan);
    } catch (...) {
        PutOldBackupBack(files, kept);
        throw;
    }
    if (!copied) {
        PutOldBackupBack(files, kept);
        // The interpreter's own error line stands where the program's cursor is; the
        // message goes below it so that both stay readable.
        if (interpreterRan)
            EndLine(console);
        EndWithMessage("Backup of FAREA.DAT to FAREA.001 failed!");
    }
    platform::UnshareWholeFile(store.runLock);
    KeepBoardLockOnBackedUpFile(store);
    KeepBackupGenerations(files, kept, settings.backups);
}

}  // namespace areaflag
