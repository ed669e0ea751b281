#include "driver/backup.h"

#include <utility>

#include "driver/backup_check.h"
#include "driver/backup_generations.h"
#include "driver/backup_rights.h"
#include "driver/command.h"
#include "driver/main_sites.h"
#include "driver/run_lock.h"
#include "failure/failure_table.h"
#include "messages/copy_refusal_line.h"
#include "platform/files.h"
#include "platform/locks.h"
#include "platform/process.h"

namespace areaflag {

namespace {

// Why a copy of the program's own was refused: the reason, and the name it belongs to.
std::string OwnCopyWords(Refusal refusal, const RefusalReason& reason,
                         const std::string& failedName, TextEncoding encoding) {
    return RefusalReasonWords(refusal, reason, FailureNumber::OtherRefusal, encoding) + " (" +
           ShownCut(failedName, encoding) + ")";
}

// Why the interpreter's copy does not count, when it does not (`why`).
bool InterpreterCopied(const CommandOutcome& outcome, TextEncoding encoding, std::string& why) {
    if (outcome.copyRefused.refusal != Refusal::None) {
        why = OwnCopyWords(outcome.copyRefused.refusal, outcome.copyRefused.reason,
                           outcome.copyRefused.hostPath, encoding);
        return false;
    }
    if (outcome.Succeeded())
        return true;
    const std::string program = "the interpreter " + ShownCut(outcome.program, encoding);
    if (outcome.exited)
        why = program + " ended with exit status " + std::to_string(outcome.exitStatus);
    else if (outcome.signalNumber != 0)
        why = program + " was ended by signal " + std::to_string(outcome.signalNumber);
    else
        why = program + " left no exit status";
    return false;
}

}  // namespace

Text BackupCommand(const BoardFiles& files) {
    const FailureSite site = MainSite(MainPosition::JoinBackupCommand);
    const Words about =
        Words("cannot join the backup command: ") + FailureNumberWords(FailureNumber::TextTooLong);
    Text command;
    for (const Text& piece : {Text("COPY "), files.copySource, Text(" "), files.backup})
        command = JoinText(command, piece, site, about);
    return command;
}

bool InterpreterWouldNotTakeLiterally(const Text& basePath) {
    if (platform::InterpreterReadsSlashAsSwitch() && basePath.find('/') != Text::npos)
        return true;
    const Text special = " \t,;=&|<>^()\"%!*?+";
    for (const char c : basePath) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || special.find(c) != Text::npos)
            return true;
    }
    return false;
}

bool CopyCommandReachesDataFile(const BoardFiles& files) {
    return platform::NamesSameFile(files.copySource, files.dataFile.text());
}

OwnCopyReason OwnCopyReasonFor(const Text& command, const Text& basePath, const BoardFiles& files) {
    if (command.size() > MaxCommandLength)
        return OwnCopyReason::CommandTooLong;
    if (InterpreterWouldNotTakeLiterally(basePath))
        return OwnCopyReason::NotTakenLiterally;
    if (!CopyCommandReachesDataFile(files))
        return OwnCopyReason::SourceIsAnotherFile;
    return OwnCopyReason::None;
}

namespace {

// The copy and its check, each as the policy says; true when the backup holds the data
// file's bytes, and then the store holds the data file that was compared, open, and
// `provenBackup` the backup; else `problem` says why, in words.
bool CopyAndCheck(Console& console, const Text& command, bool ownCopy, AreaStore& store,
                  RunEffects& effects, TextEncoding encoding, bool& interpreterRan,
                  platform::File& provenBackup, std::string& problem,
                  std::vector<unsigned char>& flags) {
    std::string why;
    const BoardFiles& files = store.files;
    bool copied = false;
    if (!ownCopy) {
        const CommandOutcome outcome = RunCommand(
            console, command, MainSite(MainPosition::RunBackupCommand), effects, &store.runLock);
        interpreterRan = true;
        copied = InterpreterCopied(outcome, encoding, why);
    } else {
        // Copied the same safe way the interpreter's COPY does: the data file that the loop
        // changes, to the command's target.
        const platform::CopyOutcome outcome =
            effects.CopyFileSafely(files.dataFile.text(), files.backup);
        copied = outcome.refusal == Refusal::None;
        // The reason, in the words and on the row where areaflag-cmd's line would stand;
        // the screen shows bytes as its own glyphs, so no other encoding is assumed there.
        if (!copied) {
            PrintText(console,
                      CopyRefusalLine(outcome.refusal, outcome.failedName, TextEncoding::Ascii));
            EndLine(console);
            why = OwnCopyWords(outcome.refusal, outcome.reason, outcome.failedName, encoding);
        }
    }
    // Whoever copied and whatever they said, only a backup that holds the data file's bytes
    // counts; the file compared is the one the loop will change.
    if (!copied) {
        problem = BackupFailedWords(platform::HostPathOf(store.files.dataFile),
                                    BackupHostPath(files), why, encoding);
        return false;
    }
    BackupCheck check = effects.CompareBackupWithDataFile(store.files);
    store.backedUpFile = check.dataFile;
    store.backedUpHandle = std::move(check.dataFileHandle);
    provenBackup = std::move(check.backupHandle);
    flags = std::move(check.flags);
    if (!check.matches)
        problem = BackupFailedWords(check.dataFilePath, check.backupPath, check.mismatch, encoding);
    return check.matches;
}

}  // namespace

PendingBackups BackUpAreaFile(Console& console, const Text& basePath, AreaStore& store,
                              const RunSettings& settings, TextEncoding encoding,
                              std::vector<Text>& notes, RunEffects& effects,
                              std::vector<unsigned char>& backupFlags) {
    const BoardFiles& files = store.files;
    // The command is joined whoever makes the copy: a base path too long for it fails
    // here (failure 15) in every case, before any file is touched.
    const Text command = BackupCommand(files);
    const bool ownCopy = OwnCopyReasonFor(command, basePath, files) != OwnCopyReason::None;
    CheckBackupNames(files, settings.backups);
    for (Text& note : ClearLeftoverCopiesOf(files, effects))
        notes.push_back(std::move(note));
    PutBackLeftoverBackup(files, effects);
    // Board programs that lock records wait while the file is copied and compared.
    platform::LockOutcome shared = effects.ShareWholeFile(store.runLock, 0);
    if (shared.refusal == Refusal::SharingViolation && settings.lockWaitSeconds > 0) {
        // Waited for with the screen showing what the run is doing and what it waits for.
        ShowScreenNow(console);
        const platform::WaitWatch watch{
            store.waits.get(),
            {platform::WaitFor::WholeFileForBackup, 0, settings.lockWaitSeconds}};
        shared = effects.ShareWholeFile(store.runLock, settings.lockWaitSeconds, watch);
    }
    if (shared.refusal != Refusal::None) {
        RaiseHeldLock(WholeFileLock::ForBackup, MainPosition::ShareDataFile, files,
                      platform::HostPathOf(files.dataFile), shared);
    }
    // The program's own copy replaces the backup's name and leaves the old file alone, so
    // a second name keeps it; an interpreter's COPY may write into the file under the name
    // (cmd.exe's does), so the old one is moved out of its way.
    const KeptBackup kept = KeepOldBackupAside(files, !ownCopy, effects);
    bool interpreterRan = false;
    bool copied = false;
    platform::File provenBackup;
    std::string problem;
    try {
        copied = CopyAndCheck(console, command, ownCopy, store, effects, encoding, interpreterRan,
                              provenBackup, problem, backupFlags);
    } catch (...) {
        PutOldBackupBack(files, kept, effects);
        throw;
    }
    if (!copied) {
        PutOldBackupBack(files, kept, effects);
        // The interpreter's own error line stands where the program's cursor is; the
        // message goes below it so that both stay readable.
        if (interpreterRan)
            EndLine(console);
        EndWithMessage(BackupFailedMessage, problem);
    }
    for (Text& note :
         KeepOldBackupRights(files, kept, provenBackup, store.backedUpHandle, encoding, effects))
        notes.push_back(std::move(note));
    // Let go before the backup's name may change its case: Windows renames no file that is
    // open without leave to rename it.
    provenBackup.Close();
    effects.UnshareWholeFile(store.runLock);
    KeepBoardLockOnBackedUpFile(store, effects);
    return PendingBackups(files, kept, settings.backups, effects);
}

}  // namespace areaflag
