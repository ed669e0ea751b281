#include "driver/backup.h"

#include "driver/backup_check.h"
#include "driver/backup_policy.h"
#include "driver/main_sites.h"
#include "driver/run_command.h"
#include "platform/files.h"
#include "text/copy_refusal_line.h"

namespace areaflag {

void BackUpAreaFile(Console& console, const Text& basePath, AreaStore& store) {
    const BoardFiles& files = store.files;
    const Text command = BackupCommand(files);
    // The command is joined whoever makes the copy: a base path too long for it fails
    // here (failure 15) in every case.
    bool copied = false;
    bool interpreterRan = false;
    if (OwnCopyReasonFor(command, basePath, files) == OwnCopyReason::None) {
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
        const BackupCheck check = CompareBackupWithDataFile(store.files);
        copied = check.matches;
        store.backedUpFile = check.dataFile;
    }
    if (!copied) {
        // The interpreter's own error line stands where the program's cursor is; the
        // message goes below it so that both stay readable.
        if (interpreterRan)
            EndLine(console);
        EndWithMessage("Backup of FAREA.DAT to FAREA.001 failed!");
    }
}

}  // namespace areaflag
