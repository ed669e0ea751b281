/*
 * Carries the old backup's rights over to the newly proven backup and puts into words what could
 * not be carried over. KeepOldBackupRights asks the run's effects for the change and acts on the
 * one answer: a refusal restores the old backup and ends the run with a message, while a partial
 * result goes to RightsNotes. Both helpers only build text and touch no file.
 */
#include "driver/backup_rights.h"

#include <cstdio>
#include <string>

#include "driver/backup.h"
#include "driver/backup_check.h"
#include "failure/failure_table.h"
#include "messages/describe.h"

namespace areaflag {

namespace {

std::string ModeWords(std::uint32_t mode) {
    // Four octal digits and the closing zero fit: the mask drops the file type bits, so 0100640 is
    // shown as 0640.
    char octal[8];
    std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode & 07777));
    return octal;
}

[[gnu::cold]] std::vector<Text> RightsNotes(const platform::BackupRights& rights,
                                            const std::string& backup, TextEncoding encoding) {
    // The three conditions are tested one by one, not as alternatives, so a backup can get several
    // notes.
    std::vector<Text> notes;
    const std::string owner =
        "user " + std::to_string(rights.owner) + ", group " + std::to_string(rights.group);
    const std::string shown = ShownCut(backup, encoding);
    if (rights.ownerNotKept)
        notes.push_back(shown + " keeps its file system's owner, not the old backup's (" + owner +
                        "): that file system keeps no owners");
    if (rights.narrowed)
        notes.push_back(shown + " could not be given the old backup's owner (" + owner +
                        "): not permitted, so it has mode " + ModeWords(rights.mode) +
                        ", for its owner alone");
    if (rights.modeNotKept)
        notes.push_back(shown + " keeps its file system's permission bits, not the old " +
                        "backup's (" + ModeWords(rights.mode) + "): that file system keeps none");
    return notes;
}

}  // namespace

std::vector<Text> KeepOldBackupRights(const BoardFiles& files, const KeptBackup& kept,
                                      const platform::File& provenBackup,
                                      const platform::File& dataFile, TextEncoding encoding,
                                      RunEffects& effects) {
    // An empty name tells the effects that no old backup was kept. Otherwise the hidden name is
    // the right one whether the backup was renamed or got a second name.
    const platform::BackupRights rights = effects.GiveOldBackupRights(
        provenBackup, kept.kept ? KeptBackupName(files) : Text(), dataFile);
    if (rights.refusal != Refusal::None) {
        // This has to come first: EndWithMessage leaves the function, and the old backup would
        // stay aside.
        PutOldBackupBack(files, kept, effects);
        EndWithMessage(
            BackupFailedMessage,
            BackupFailedWords(platform::HostPathOf(dataFile), platform::HostPathOf(provenBackup),
                              "FAREA.001 cannot be given the old backup's rights "
                              "after the copy: " +
                                  std::string(RefusalWords(rights.refusal)),
                              encoding));
    }
    if (!rights.ownerNotKept && !rights.modeNotKept && !rights.narrowed)
        return {};
    return RightsNotes(rights, platform::HostPathOf(provenBackup), encoding);
}

}  // namespace areaflag
