#include "driver/backup_generations.h"

#include <string>

#include "driver/backup.h"
#include "driver/main_sites.h"
#include "failure/failure_table.h"
#include "messages/describe.h"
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

// The name a first backup gets: its last component in upper case, as every name the run
// makes, whatever the case a copy gave it.
Text NewBackupName(const BoardFiles& files) {
    const Text directory = BackupDirectoryOf(files);
    return directory + AsciiUpperCase(files.backup.substr(directory.size()));
}

// The words name the file whose attribute refused the change, where the system said so.
[[noreturn]] void RaiseForName(const platform::NameChange& change, const Text& name) {
    const std::string hostPath =
        change.reason.place.empty() ? platform::HostPathForName(name) : change.reason.place;
    RaiseRefusal(change.refusal, MainSite(MainPosition::KeepBackups),
                 "cannot keep the backup " + Shown(hostPath.empty() ? name : hostPath) + ": " +
                     RefusedBecause(change.refusal, change.reason));
}

// Gives the kept backup the name `to` (`exactly` as written); the hidden name goes in every
// case (a rename onto a name of the same file leaves both).
platform::NameChange GiveKeptBackupName(const BoardFiles& files, RunEffects& effects,
                                        const Text& to, bool exactly = false) {
    const Text kept = KeptBackupName(files);
    const platform::NameChange renamed = effects.RenameOver(kept, to, exactly);
    if (renamed.refusal != Refusal::None)
        return renamed;
    return effects.RemoveName(kept);
}

// The generations a commit moves, before the kept backup becomes FAREA.002: the older
// ones up by one, the oldest dropped.
void RotateGenerations(const BoardFiles& files, int backups, RunEffects& effects) {
    for (int n = backups; n > 2; --n) {
        const Text older = BackupGenerationName(files, n - 1);
        if (!platform::NameExists(older))
            continue;
        const platform::NameChange moved =
            effects.RenameOver(older, BackupGenerationName(files, n), false);
        if (moved.refusal != Refusal::None)
            RaiseForName(moved, older);
    }
}

}  // namespace

void CheckBackupNames(const BoardFiles& files, int backups) {
    const auto check = [&](const Text& name, const Text& secondNameOf) {
        const platform::NameTrust trust =
            platform::TrustOfName(name, files.dataFile.text(), secondNameOf);
        if (trust.refusal == Refusal::None && trust.foreign.kind == ReasonKind::None)
            return;
        const std::string hostPath =
            trust.hostPath.empty() ? platform::HostPathForName(name) : trust.hostPath;
        const Words backup = Shown(hostPath.empty() ? name : hostPath);
        if (trust.refusal != Refusal::None) {
            RaiseRefusal(trust.refusal, MainSite(MainPosition::TrustBackupNames),
                         "cannot keep the backup " + backup + ": " +
                             RefusedBecause(trust.refusal, trust.foreign));
        }
        RaiseRefusal(Refusal::AccessDenied, MainSite(MainPosition::TrustBackupNames),
                     "will not keep backups under " + backup + ": " +
                         RefusedBecause(Refusal::AccessDenied, trust.foreign) +
                         "; nothing of the board's backups was moved, replaced or removed");
    };
    check(KeptBackupName(files), files.backup);
    for (int n = 2; n <= backups; ++n)
        check(BackupGenerationName(files, n), Text());
}

std::vector<Words> ClearLeftoverCopiesOf(const BoardFiles& files, RunEffects& effects) {
    std::vector<Words> notes;
    for (const platform::LeftoverCopy& leftover :
         effects.ClearLeftoverCopies(files.backup, files.dataFile.text())) {
        if (leftover.foreign.kind != ReasonKind::None) {
            notes.push_back(
                Shown(leftover.hostPath) +
                Words(" is left where it is: named as a copy's leftover, but ") +
                ReasonWords(Refusal::AccessDenied, leftover.foreign, FailureNumber::AccessDenied));
        } else {
            notes.push_back(Shown(leftover.hostPath) +
                            Words(", a copy's leftover, cannot be removed: ") +
                            Words(RefusalWords(leftover.refusal)));
        }
    }
    return notes;
}

Text KeptBackupName(const BoardFiles& files) {
    return BackupDirectoryOf(files) + ".FAREA.KEPT";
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

void PutBackLeftoverBackup(const BoardFiles& files, RunEffects& effects) {
    if (!platform::NameExists(KeptBackupName(files)))
        return;
    const platform::NameChange named = GiveKeptBackupName(files, effects, files.backup);
    if (named.refusal != Refusal::None)
        RaiseForName(named, KeptBackupName(files));
}

KeptBackup KeepOldBackupAside(const BoardFiles& files, bool moveAway, RunEffects& effects) {
    KeptBackup kept;
    if (!platform::NameExists(files.backup))
        return kept;
    kept.name = platform::NameAsFound(files.backup);
    platform::NameChange change;
    if (moveAway) {
        change = effects.RenameToFreeName(files.backup, KeptBackupName(files));
        kept.renamed = true;
    } else {
        const platform::SecondName second =
            effects.GiveSecondName(files.backup, KeptBackupName(files));
        change.refusal = second.refusal;
        change.reason = second.reason;
        kept.renamed = second.renamed;
    }
    const Refusal refusal = change.refusal;
    // A file that came under the hidden name after the check is not replaced, and the old
    // backup is not left to the copy; any other refusal the copy meets as well.
    // A refusal with the hidden name made (its flush failed) stops the run too: the old
    // backup stands there, where the next run finds it and gives it its name back.
    if (refusal == Refusal::NameTaken ||
        (refusal != Refusal::None && platform::NameExists(KeptBackupName(files))))
        RaiseForName(change, KeptBackupName(files));
    kept.kept = refusal == Refusal::None;
    return kept;
}

void PutOldBackupBack(const BoardFiles& files, const KeptBackup& kept, RunEffects& effects) {
    if (!kept.kept)
        return;
    // What the failed copy left under the name in another case goes, so that the old backup
    // is the one file of that name again.
    if (kept.renamed && platform::NameExists(files.backup) &&
        platform::NameAsFound(files.backup) != kept.name)
        (void)effects.RemoveName(files.backup);
    (void)GiveKeptBackupName(files, effects, kept.name, true);
}

PendingBackups::PendingBackups(const BoardFiles& files, const KeptBackup& kept, int backups,
                               RunEffects& effects)
    : files_(files), effects_(effects), kept_(kept), backups_(backups), settled_(!kept.kept) {
    // The new backup takes the old one's name as it stood, else the case a new name gets;
    // a copy that wrote the command's lower-case name made it otherwise.
    if (kept_.renamed || !kept_.kept) {
        const Text name = kept_.kept ? kept_.name : NewBackupName(files_);
        if (platform::NameAsFound(files_.backup) != name) {
            const platform::NameChange named = effects_.RenameOver(files_.backup, name, true);
            if (named.refusal != Refusal::None)
                RaiseForName(named, files_.backup);
        }
    }
    if (settled_)
        return;
    // The same bytes again: the old backup stays what it was, and no generation moves.
    if (effects_.NewBackupIsTheOld(files_, KeptBackupName(files_))) {
        PutOldBackupBack(files_, kept_, effects_);
        settled_ = true;
    }
}

PendingBackups::~PendingBackups() {
    if (settled_)
        return;
    // A refusal leaves the hidden name, which the next run gives its name back.
    try {
        PutOldBackupBack(files_, kept_, effects_);
    } catch (...) {
    }
}

void PendingBackups::Commit() {
    if (settled_)
        return;
    const Text keptName = KeptBackupName(files_);
    if (backups_ <= 1) {
        platform::NameChange removed = effects_.RemoveName(keptName);
        if (removed.refusal != Refusal::None) {
            // The old backup goes back to its name as the run stops: its attribute is
            // cleared there.
            if (removed.reason.kind == ReasonKind::ReadOnlyAttribute) {
                removed.reason.place = platform::HostPathForName(kept_.name);
                removed.reason.number = 0;
            }
            RaiseForName(removed, keptName);
        }
    } else {
        RotateGenerations(files_, backups_, effects_);
        const platform::NameChange moved =
            GiveKeptBackupName(files_, effects_, BackupGenerationName(files_, 2));
        if (moved.refusal != Refusal::None)
            RaiseForName(moved, keptName);
    }
    settled_ = true;
}

}  // namespace areaflag
