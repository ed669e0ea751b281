#pragma once

// The backup of the data file before any record changes: the command the interpreter
// runs, or the run's own copy, the check that proves the copy, and the rights it is given.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "areastore/area_file.h"
#include "console/console.h"
#include "driver/backup_generations.h"
#include "driver/run_effects.h"
#include "driver/run_lock.h"
#include "failure/failure.h"
#include "messages/describe.h"
#include "messages/shown_text.h"
#include "platform/files.h"
#include "platform/process.h"
#include "text/text.h"

namespace areaflag {

// The longest command text the interpreter is handed.
constexpr std::size_t MaxCommandLength = 124;

// What the interpreter did, handed back to the caller.
struct CommandOutcome {
    Text program;         // the interpreter that ran it
    bool exited = false;  // ended by itself, not by a signal
    int exitStatus = 0;
    int signalNumber = 0;  // the signal that ended it, when one did
    // What a dry run knows its COPY would be refused (refusal None: nothing).
    platform::AccessAnswer copyRefused;

    // The command did its job: it ended by itself with status 0.
    bool Succeeded() const { return exited && exitStatus == 0; }
};

// The interpreter that COMSPEC names, as RunCommand starts it (leading blanks left out);
// false when COMSPEC is not set.
bool FindInterpreter(Text& program);

// The interpreter that COMSPEC names; failure 5 at `site` when it is not set.
Text InterpreterToStart(FailureSite site);

// The failure for an interpreter that could not be started, with what the start knew.
[[noreturn]] void RaiseStartRefusal(const Text& program, platform::InterpreterRun& run,
                                    FailureSite site);

// Runs the command through the interpreter named by COMSPEC and waits for it, with the
// display handed over to it for that time. Only the first MaxCommandLength characters of
// the command are passed. Raises failure 5 when COMSPEC is missing, and the refusal's
// failure when the interpreter cannot be started. The interpreter and whatever it starts
// hold `boardLock`, the run lock's handle, for as long as they live. The interpreter is
// run through `effects`.
CommandOutcome RunCommand(Console& con, const Text& command, FailureSite site, RunEffects& effects,
                          const platform::File* boardLock = nullptr);

// What the comparison of the backup with the data file found: whether the backup holds the
// data file's bytes exactly, and which file the data file was when they were compared;
// when it does not, why in words, with the host paths the words name.
struct BackupCheck {
    bool matches = false;
    platform::FileIdentity dataFile;
    platform::File dataFileHandle;  // the data file that was compared, still open
    platform::File backupHandle;    // ... and the backup, when it matches
    std::string dataFilePath;
    std::string backupPath;
    std::string mismatch;
    std::vector<unsigned char> flags;  // the Flags byte of each whole record, area 1 first
};

// Two open files compared byte for byte from the first byte to the end of both: equal, or
// where they differ first, or that one is longer, or which could not be read. With
// `firstFlags`, the Flags byte of each whole record of the first file read is added to it,
// up to the most areas a run reaches, at no cost beyond the comparison's reads.
struct [[nodiscard]] FileComparison : Refused {
    bool equal = false;
    bool lengthsDiffer = false;
    std::uint64_t differsAt = 0;
    bool secondRefused = false;  // the refusal was the second file's
};
FileComparison CompareOpenFiles(const platform::File& first, const platform::File& second,
                                std::vector<unsigned char>* firstFlags = nullptr);

// Opens the data file and the backup read-only, as the run opens its files, and compares
// them byte for byte in large blocks, from the first byte to the end of both. A backup
// that is missing, cannot be read, is shorter or longer or differs anywhere does not
// match; nor does the data file itself under the backup's name, nor anything when the data
// file cannot be read.
BackupCheck CompareBackupWithDataFile(BoardFiles& files);

// Why the check found no backup, when a file of the two could not be read.
std::string DataFileUnreadableWords(Refusal refusal);
std::string BackupUnreadableWords(Refusal refusal);

// Where the backup stands on the host, or would stand once made, for the words.
std::string BackupHostPath(const BoardFiles& files);

// Whether the two named files hold the same bytes; false where either cannot be read.
bool SameBytes(const Text& first, const Text& second);

// Once the new backup is proven: it is given the rights of the old one kept aside (on
// Windows, it loses the read-only and hidden attributes a copy carried over), through the
// file that was compared, whoever copied it; a board's first backup keeps what its copy
// gave it. A change the system refuses otherwise than for a file system that keeps no
// owners or modes ends the run as a failed backup ("Backup of FAREA.DAT to FAREA.001
// failed!"), with the old backup put back. Returns the notes for the words after the run:
// what the backup could not be given, none when it has it all.
std::vector<Words> KeepOldBackupRights(const BoardFiles& files, const KeptBackup& kept,
                                       const platform::File& provenBackup,
                                       const platform::File& dataFile, RunEffects& effects);

// The backup of the data file before any record changes: the command, who makes the copy,
// the copy, and the check that the backup holds the data file's bytes.

// The check message of a backup that did not succeed.
inline constexpr char BackupFailedMessage[] = "Backup of FAREA.DAT to FAREA.001 failed!";

// The backup command: "COPY ", the command's source, a blank and the backup, nothing at
// the end. Failure 15 (at the command's join) when it is longer than a text can be.
Text BackupCommand(const BoardFiles& files);

// Why the program makes the backup itself, with the safe copy, instead of handing the
// command to the interpreter.
enum class OwnCopyReason {
    None,                 // the interpreter makes it
    CommandTooLong,       // it would get the command cut short and copy to the wrong place
    NotTakenLiterally,    // it would split the unquoted base path, or run, redirect or
                          // expand what nobody wrote
    SourceIsAnotherFile,  // its COPY would find another file than the data file
};

// The first reason that holds for the backup command under the (cleaned) base path.
OwnCopyReason OwnCopyReasonFor(const Text& command, const Text& basePath, const BoardFiles& files);

// Whether the base path holds a character that a command interpreter does not take
// literally in an unquoted argument: blanks and tabs split it, , ; = separate arguments
// too, & | < > ^ ( ) run, redirect or escape, " quotes, % and ! expand variables, * and ?
// are wildcards to COPY (the ? of a "\\?\" prefix too, which turns the copy into a
// joining of text files), + joins files to COPY, and a control byte is no part of a
// command line. Where the
// system's interpreter reads a "/" as the start of a switch (cmd.exe), a "/" is one more.
bool InterpreterWouldNotTakeLiterally(const Text& basePath);

// Whether the command's source, found as the interpreter's COPY finds it, is the data file
// that the loop changes. Where letters count, names that differ only in case (FAREA.DAT
// beside farea.dat, MWORK beside mwork) are different files, and another user's link there
// leads to no file at all.
bool CopyCommandReachesDataFile(const BoardFiles& files);

// Copies the board's data file to its backup, before any record is changed: through the
// interpreter's COPY, or with the safe copy where the policy says the program copies it
// itself; then compares the backup with the data file. `basePath` is the cleaned base path
// that the store's files were made from. Once the backup holds the data file's bytes, the
// store's `backedUpFile` is the data file that was compared, the one the loop may change.
// Throws the check message "Backup of FAREA.DAT to FAREA.001 failed!" when the copy does
// not succeed or its result is not the data file's copy, so that no record is ever changed
// without its backup; its explanation says why.
//
// The old FAREA.001 is kept aside until the new one is proven and put back when it is not
// (backup_generations.h); the copy and its check run under a shared lock of the whole
// data file, waited for as `settings` says; from the check on the store holds the data
// file open; after it the backup gets the old one's rights (KeepOldBackupRights). Before
// anything is moved, the names the backups are kept under are checked and a crashed copy's
// temporaries cleared. What stays, and what the backup could not be given, is added to
// `notes` for the words after the run. The backups' new state, with the generations that
// `settings` asks for, waits in the result for the data file's first change. Every step
// that changes something, starts a program or reads what those made goes through `effects`.
// `backupFlags` gets the Flags byte of each whole record of the proven backup, area 1 first.
PendingBackups BackUpAreaFile(Console& console, const Text& basePath, AreaStore& store,
                              const RunSettings& settings, std::vector<Words>& notes,
                              RunEffects& effects, std::vector<unsigned char>& backupFlags);

}  // namespace areaflag
