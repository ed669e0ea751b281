#pragma once

// The backup of the data file before any record changes: the command, who makes the copy,
// the copy, and the check that the backup holds the data file's bytes.

#include <vector>

#include "areastore/area_file.h"
#include "console/console.h"
#include "driver/backup_generations.h"
#include "driver/run_effects.h"
#include "driver/run_settings.h"
#include "messages/shown_text.h"
#include "text/text.h"

namespace areaflag {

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
// file open; after it the backup gets the old one's rights (backup_rights.h). Before
// anything is moved, the names the backups are kept under are checked and a crashed copy's
// temporaries cleared. What stays, and what the backup could not be given, is added to
// `notes` for the words after the run. The backups' new state, with the generations that
// `settings` asks for, waits in the result for the data file's first change. Every step
// that changes something, starts a program or reads what those made goes through `effects`.
// `backupFlags` gets the Flags byte of each whole record of the proven backup, area 1 first.
PendingBackups BackUpAreaFile(Console& console, const Text& basePath, AreaStore& store,
                              const RunSettings& settings, TextEncoding encoding,
                              std::vector<Text>& notes, RunEffects& effects,
                              std::vector<unsigned char>& backupFlags);

}  // namespace areaflag
