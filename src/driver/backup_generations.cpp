/*
 * Moves the old backup by renames around the making of a new one: aside under a hidden name before
 * the copy, back to its own name when the copy fails, or down to second place once the copy is
 * proven. KeepOldBackupAside records in a KeptBackup what it managed, and both later steps do
 * nothing unless that says something was kept. A hidden name left by an earlier run has to be put
 * back first, because keeping aside uses the same name again.
 */
#include "driver/backup_generations.h"

#include <string>

#include "driver/main_sites.h"
#include "failure/failure_table.h"
#include "platform/backup_names.h"
#include "platform/files.h"

namespace areaflag {

namespace {

using platform::Refusal;

// The directory part of the backup's name, "...\mwork\", from which the others are made.
Text BackupDirectoryOf(const BoardFiles& files) {
    // Without a backslash the search gives npos, and npos + 1 wraps to 0, so the directory is
    // empty and the hidden name stands alone.
    const std::size_t slash = files.backup.find_last_of('\\');
    return files.backup.substr(0, slash + 1);
}

[[noreturn]] void RaiseForName(Refusal refusal, const Text& name) {
    FailureDetail detail;
    detail.action = Action::KeepBackups;
    detail.name = name;
    detail.hostPath = platform::HostPathForName(name);
    RaiseRefusal(refusal, MainSite(MainPosition::KeepBackups), std::move(detail));
}

// Gives the kept backup the name `to` (`exactly` as written); the hidden name goes in every
// case (a rename onto a name of the same file leaves both).
Refusal GiveKeptBackupName(const BoardFiles& files, const Text& to, bool exactly = false) {
    const Text kept = KeptBackupName(files);
    const Refusal renamed = platform::RenameOver(kept, to, exactly);
    if (renamed != Refusal::None)
        return renamed;
    return platform::RemoveName(kept);
}

}  // namespace

Text KeptBackupName(const BoardFiles& files) {
    return BackupDirectoryOf(files) + ".farea.kept";
}

// Only the last character changes, so FAREA.001 with n = 3 becomes FAREA.003; n has to be a single
// digit.
Text BackupGenerationName(const BoardFiles& files, int n) {
    if (n == 1)
        return files.backup;
    Text name = files.backup;
    name.back() = static_cast<char>('0' + n);
    return name;
}

void PutBackLeftoverBackup(const BoardFiles& files) {
    if (!platform::NameExists(KeptBackupName(files)))
        return;
    const Refusal refusal = GiveKeptBackupName(files, files.backup);
    if (refusal != Refusal::None)
        RaiseForName(refusal, KeptBackupName(files));
}

KeptBackup KeepOldBackupAside(const BoardFiles& files, bool moveAway) {
    KeptBackup kept;
    if (!platform::NameExists(files.backup))
        return kept;
    // Taken before the rename, since afterwards no file stands under the name whose case could be
    // read.
    kept.name = platform::NameAsFound(files.backup);
    if (moveAway) {
        kept.kept = platform::RenameOver(files.backup, KeptBackupName(files)) == Refusal::None;
        // Set even when the rename was refused; that does no harm because `kept` is tested before
        // `renamed` is looked at.
        kept.renamed = true;
        return kept;
    }
    const platform::SecondName second =
        platform::GiveSecondName(files.backup, KeptBackupName(files));
    kept.kept = second.refusal == Refusal::None;
    kept.renamed = second.renamed;
    return kept;
}

void PutOldBackupBack(const BoardFiles& files, const KeptBackup& kept) {
    if (!kept.kept)
        return;
    // What the failed copy left under the name in another case goes, so that the old backup
    // is the one file of that name again.
    if (kept.renamed && platform::NameExists(files.backup) &&
        platform::NameAsFound(files.backup) != kept.name)
        (void)platform::RemoveName(files.backup);
    (void)GiveKeptBackupName(files, kept.name, true);
}

void KeepBackupGenerations(const BoardFiles& files, const KeptBackup& kept, int backups) {
    if (!kept.kept)
        return;
    // The case is put right while the old backup still has its hidden name, so a refusal here
    // leaves it for the next run to put back.
    if (kept.renamed && platform::NameAsFound(files.backup) != kept.name) {
        const Refusal named = platform::RenameOver(files.backup, kept.name, true);
        if (named != Refusal::None)
            RaiseForName(named, files.backup);
    }
    // A count of zero or less is treated like one: no older generation is kept.
    if (backups <= 1) {
        const Refusal removed = platform::RemoveName(KeptBackupName(files));
        if (removed != Refusal::None)
            RaiseForName(removed, KeptBackupName(files));
        return;
    }
    // Runs from the oldest down so that no generation is overwritten before it has moved: with 4
    // backups, 003 goes to 004, then 002 to 003, which leaves 002 free for the kept one. With 2
    // backups the loop does not run, and a gap in the row is skipped.
    for (int n = backups; n > 2; --n) {
        const Text older = BackupGenerationName(files, n - 1);
        if (!platform::NameExists(older))
            continue;
        const Refusal moved = platform::RenameOver(older, BackupGenerationName(files, n));
        if (moved != Refusal::None)
            RaiseForName(moved, older);
    }
    const Refusal moved = GiveKeptBackupName(files, BackupGenerationName(files, 2));
    if (moved != Refusal::None)
        RaiseForName(moved, KeptBackupName(files));
}

}  // namespace areaflag
