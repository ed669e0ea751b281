#include "driver/backup.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "areastore/area_record.h"
#include "driver/backup_generations.h"
#include "driver/main_sites.h"
#include "driver/run_lock.h"
#include "failure/failure_table.h"
#include "messages/describe.h"
#include "platform/files.h"
#include "platform/locks.h"
#include "platform/process.h"

namespace areaflag {

bool FindInterpreter(Text& program) {
    std::string comspec;
    if (!platform::FindEnvironment("COMSPEC", comspec))
        return false;
    program = TrimLeadingSpaces(comspec);
    return true;
}

Text InterpreterToStart(FailureSite site) {
    Text program;
    if (!FindInterpreter(program)) {
        RaiseFailure(FailureNumber::InvalidArgument, site,
                     "cannot start the command interpreter: COMSPEC is not set");
    }
    return program;
}

void RaiseStartRefusal(const Text& program, platform::InterpreterRun& run, FailureSite site) {
    const std::string& where = run.hostPath.empty() ? program : run.hostPath;
    RaiseRefusal(run.refusal, site,
                 "cannot start the command interpreter that COMSPEC names, " + Shown(where) + ": " +
                     RefusedBecause(run.refusal, run.reason) +
                     NamedUnlessShownAs("COMSPEC: ", program, where));
}

CommandOutcome RunCommand(Console& con, const Text& command, FailureSite site, RunEffects& effects,
                          const platform::File* boardLock) {
    const Text program = InterpreterToStart(site);
    const Text commandText = command.substr(0, MaxCommandLength);

    HandDisplayOver(con);
    InterpreterOutcome outcome = effects.RunInterpreter(program, commandText, boardLock);
    TakeDisplayBack(con);
    platform::InterpreterRun& run = outcome.run;
    if (run.refusal != Refusal::None)
        RaiseStartRefusal(program, run, site);
    return CommandOutcome{program, run.exited, run.exitStatus, run.signalNumber,
                          std::move(outcome.copyRefused)};
}

namespace {

using platform::Access;
using platform::Refusal;

// Large enough that the reads cost little beside the bytes they move, small enough that the
// two blocks stay in the processor's cache between the read and the comparison: 64 KiB
// compared a 128 MiB file as fast as 128 KiB and a seventh faster than 1 MiB, and each
// halving below it added a quarter; the two blocks are most of the run's own memory.
constexpr std::size_t CompareBlock = std::size_t{1} << 16;
static_assert(CompareBlock % AreaRecordSize == 0);

// The most areas a run reaches.
constexpr std::size_t MaxAreaCount = 32767;

}  // namespace

FileComparison CompareOpenFiles(const platform::File& first, const platform::File& second,
                                std::vector<unsigned char>* firstFlags) {
    FileComparison compared;
    // Both blocks in one piece of memory that goes back to the system with the check, so
    // that it does not stay with the run through the loop; refused, it is the run's
    // failure for lack of memory, as any other allocation's.
    const platform::MemoryBlock blocks(2 * CompareBlock);
    if (blocks.Bytes() == nullptr)
        throw std::bad_alloc();
    unsigned char* const firstBlock = blocks.Bytes();
    unsigned char* const secondBlock = blocks.Bytes() + CompareBlock;
    for (std::uint64_t offset = 0;; offset += CompareBlock) {
        const platform::Transfer fromFirst =
            platform::ReadAt(first, offset, firstBlock, CompareBlock);
        const platform::Transfer fromSecond =
            platform::ReadAt(second, offset, secondBlock, CompareBlock);
        if (fromFirst.refusal != Refusal::None || fromSecond.refusal != Refusal::None) {
            compared.secondRefused = fromFirst.refusal == Refusal::None;
            compared.refusal =
                fromFirst.refusal != Refusal::None ? fromFirst.refusal : fromSecond.refusal;
            return compared;
        }
        const std::size_t common = std::min(fromFirst.bytes, fromSecond.bytes);
        // The blocks hold whole records (a block is a multiple of a record's size).
        for (std::size_t record = 0; firstFlags != nullptr && record + AreaRecordSize <= common &&
                                     firstFlags->size() < MaxAreaCount;
             record += AreaRecordSize)
            firstFlags->push_back(firstBlock[record + FlagsOffset]);
        if (std::memcmp(firstBlock, secondBlock, common) != 0) {
            std::size_t at = 0;
            while (firstBlock[at] == secondBlock[at])
                ++at;
            compared.differsAt = offset + at;
            return compared;
        }
        if (fromFirst.bytes != fromSecond.bytes) {
            compared.lengthsDiffer = true;
            return compared;
        }
        // A block shorter than asked for is the end of both files.
        if (fromFirst.bytes < CompareBlock)
            break;
    }
    compared.equal = true;
    return compared;
}

std::string DataFileUnreadableWords(Refusal refusal) {
    return std::string("FAREA.DAT cannot be read to check the copy: ") + RefusalWords(refusal);
}

std::string BackupUnreadableWords(Refusal refusal) {
    return std::string("FAREA.001 cannot be read after the copy: ") + RefusalWords(refusal);
}

BackupCheck CompareBackupWithDataFile(BoardFiles& files) {
    BackupCheck check;
    platform::FileName backupName = platform::MakeFileName(files.backup);
    platform::FileOpen data = platform::OpenFile(files.dataFile, Access::ReadOnly);
    platform::FileOpen backup = platform::OpenFile(backupName, Access::ReadOnly);
    check.dataFilePath =
        data.refusal == Refusal::None ? platform::HostPathOf(data.file) : data.hostPath;
    check.backupPath = backup.refusal == Refusal::None ? platform::HostPathOf(backup.file)
                                                       : platform::HostPathForName(files.backup);
    if (data.refusal != Refusal::None) {
        check.mismatch = DataFileUnreadableWords(data.refusal);
        return check;
    }
    if (backup.refusal != Refusal::None) {
        check.mismatch = BackupUnreadableWords(backup.refusal);
        return check;
    }
    // The data file under a second name (a link) is no backup: it would change with it.
    if (backup.identity == data.identity) {
        check.mismatch = "FAREA.001 is FAREA.DAT itself under a second name, no copy";
        return check;
    }
    const FileComparison compared = CompareOpenFiles(data.file, backup.file, &check.flags);
    if (compared.refusal != Refusal::None) {
        check.mismatch = compared.secondRefused ? BackupUnreadableWords(compared.refusal)
                                                : DataFileUnreadableWords(compared.refusal);
        return check;
    }
    if (compared.lengthsDiffer) {
        const platform::FileLength dataBytes = platform::LengthOf(data.file);
        const platform::FileLength backupBytes = platform::LengthOf(backup.file);
        check.mismatch = "FAREA.001 is " + GroupedNumber(backupBytes.bytes) + " bytes, FAREA.DAT " +
                         GroupedNumber(dataBytes.bytes);
        return check;
    }
    if (!compared.equal) {
        check.mismatch = "the files differ from byte " +
                         GroupedNumber(static_cast<std::int64_t>(compared.differsAt)) + " on";
        return check;
    }
    check.matches = true;
    check.dataFile = data.identity;
    check.dataFileHandle = std::move(data.file);
    check.backupHandle = std::move(backup.file);
    return check;
}

std::string BackupHostPath(const BoardFiles& files) {
    return platform::HostPathForName(files.backup);
}

bool SameBytes(const Text& first, const Text& second) {
    const platform::FileOpen one = platform::OpenFile(first, platform::Access::ReadOnly);
    const platform::FileOpen other = platform::OpenFile(second, platform::Access::ReadOnly);
    return one.refusal == Refusal::None && other.refusal == Refusal::None &&
           CompareOpenFiles(one.file, other.file).equal;
}

namespace {

std::string ModeWords(std::uint32_t mode) {
    char octal[8];
    std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode & 07777));
    return octal;
}

[[gnu::cold]] std::vector<Words> RightsNotes(const platform::BackupRights& rights,
                                             const std::string& backup) {
    std::vector<Words> notes;
    const std::string owner =
        "user " + std::to_string(rights.owner) + ", group " + std::to_string(rights.group);
    const Words shown = Shown(backup);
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

std::vector<Words> KeepOldBackupRights(const BoardFiles& files, const KeptBackup& kept,
                                       const platform::File& provenBackup,
                                       const platform::File& dataFile, RunEffects& effects) {
    const platform::BackupRights rights = effects.GiveOldBackupRights(
        provenBackup, kept.kept ? KeptBackupName(files) : Text(), dataFile);
    if (rights.refusal != Refusal::None) {
        PutOldBackupBack(files, kept, effects);
        EndWithMessage(
            BackupFailedMessage,
            BackupFailedWords(platform::HostPathOf(dataFile), platform::HostPathOf(provenBackup),
                              "FAREA.001 cannot be given the old backup's rights "
                              "after the copy: " +
                                  std::string(RefusalWords(rights.refusal))));
    }
    if (!rights.ownerNotKept && !rights.modeNotKept && !rights.narrowed)
        return {};
    return RightsNotes(rights, platform::HostPathOf(provenBackup));
}

namespace {

// Why a copy of the program's own was refused: the reason, and the name it belongs to.
Words OwnCopyWords(Refusal refusal, const RefusalReason& reason, const std::string& failedName) {
    return ReasonWords(refusal, reason, FailureNumber::OtherRefusal) + " (" + Shown(failedName) +
           ")";
}

// Why the interpreter's copy does not count, when it does not (`why`).
bool InterpreterCopied(const CommandOutcome& outcome, Words& why) {
    if (outcome.copyRefused.refusal != Refusal::None) {
        why = OwnCopyWords(outcome.copyRefused.refusal, outcome.copyRefused.reason,
                           outcome.copyRefused.hostPath);
        return false;
    }
    if (outcome.Succeeded())
        return true;
    const Words program = "the interpreter " + Shown(outcome.program);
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
                  RunEffects& effects, bool& interpreterRan, platform::File& provenBackup,
                  Words& problem, std::vector<unsigned char>& flags) {
    Words why;
    const BoardFiles& files = store.files;
    bool copied = false;
    if (!ownCopy) {
        const CommandOutcome outcome = RunCommand(
            console, command, MainSite(MainPosition::RunBackupCommand), effects, &store.runLock);
        interpreterRan = true;
        copied = InterpreterCopied(outcome, why);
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
            why = OwnCopyWords(outcome.refusal, outcome.reason, outcome.failedName);
        }
    }
    // Whoever copied and whatever they said, only a backup that holds the data file's bytes
    // counts; the file compared is the one the loop will change.
    if (!copied) {
        problem = BackupFailedWords(platform::HostPathOf(store.files.dataFile),
                                    BackupHostPath(files), why);
        return false;
    }
    BackupCheck check = effects.CompareBackupWithDataFile(store.files);
    store.backedUpFile = check.dataFile;
    store.backedUpHandle = std::move(check.dataFileHandle);
    provenBackup = std::move(check.backupHandle);
    flags = std::move(check.flags);
    if (!check.matches)
        problem = BackupFailedWords(check.dataFilePath, check.backupPath, check.mismatch);
    return check.matches;
}

}  // namespace

PendingBackups BackUpAreaFile(Console& console, const Text& basePath, AreaStore& store,
                              const RunSettings& settings, std::vector<Words>& notes,
                              RunEffects& effects, std::vector<unsigned char>& backupFlags) {
    const BoardFiles& files = store.files;
    // The command is joined whoever makes the copy: a base path too long for it fails
    // here (failure 15) in every case, before any file is touched.
    const Text command = BackupCommand(files);
    const bool ownCopy = OwnCopyReasonFor(command, basePath, files) != OwnCopyReason::None;
    CheckBackupNames(files, settings.backups);
    for (Words& note : ClearLeftoverCopiesOf(files, effects))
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
    Words problem;
    try {
        copied = CopyAndCheck(console, command, ownCopy, store, effects, interpreterRan,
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
    for (Words& note :
         KeepOldBackupRights(files, kept, provenBackup, store.backedUpHandle, effects))
        notes.push_back(std::move(note));
    // Let go before the backup's name may change its case: Windows renames no file that is
    // open without leave to rename it.
    provenBackup.Close();
    effects.UnshareWholeFile(store.runLock);
    KeepBoardLockOnBackedUpFile(store, effects);
    return PendingBackups(files, kept, settings.backups, effects);
}

}  // namespace areaflag
