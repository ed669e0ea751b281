#include "driver/backup.h"

#include "areastore/area_file.h"
#include "console/console.h"
#include "driver/backup_source.h"
#include "driver/main_sites.h"
#include "platform/files.h"

namespace areaflag {

namespace {

const Text SourceName = "\\mwork\\farea.dat";
const Text TargetName = "\\mwork\\farea.001";

Text JoinAll(std::initializer_list<Text> pieces, FailureSite site) {
    Text joined;
    for (const Text& piece : pieces)
        joined = JoinText(joined, piece, site);
    return joined;
}

// Whether the base path holds a character that a command interpreter does not take
// literally in an unquoted argument: blanks and tabs split it, , ; = separate arguments
// too, & | < > ^ ( ) run, redirect or escape, " quotes, % and ! expand variables, * and ?
// are wildcards to COPY (the ? of a "\\?\" prefix too, which turns the copy into a
// joining of text files), and a control byte is no part of a command line.
bool InterpreterWouldNotTakeLiterally(const Text& basePath) {
    const Text special = " \t,;=&|<>^()\"%!*?";
    for (const char c : basePath) {
        if (static_cast<unsigned char>(c) < 0x20 || special.find(c) != Text::npos)
            return true;
    }
    return false;
}

// Whether the program makes the backup itself, with the safe copy, instead of handing the
// command to the interpreter; each reason is one test here.
bool ProgramCopiesItself(const Text& command, const Text& basePath) {
    // The interpreter would get the command cut short and copy to the wrong place.
    if (command.size() > MaxCommandLength)
        return true;
    // The interpreter would split the unquoted base path, or run, redirect or expand
    // what nobody wrote.
    if (InterpreterWouldNotTakeLiterally(basePath))
        return true;
    // The interpreter's COPY would find another file than the data file.
    if (!CopyCommandReachesDataFile(basePath, SourceName))
        return true;
    return false;
}

}  // namespace

void BackUpAreaFile(Console& console, const Text& basePath) {
    const Text command = JoinAll({"COPY ", basePath, SourceName + " ", basePath, TargetName},
                                 MainSite(MainPosition::JoinBackupCommand));
    // The command is joined whoever makes the copy: a base path too long for it fails
    // here (failure 15) in every case.
    bool copied = false;
    if (!ProgramCopiesItself(command, basePath)) {
        const CommandOutcome outcome =
            RunCommand(console, command, MainSite(MainPosition::RunBackupCommand));
        copied = outcome.Succeeded();
        // The interpreter's own error line stands where the program's cursor is; the
        // message goes below it so that both stay readable.
        if (!copied)
            EndLine(console);
    } else {
        // Copied the same safe way the interpreter's COPY does: the data file that the loop
        // changes, to the command's target.
        const FailureSite site = MainSite(MainPosition::JoinBackupPaths);
        const platform::CopyOutcome outcome =
            platform::CopyFileSafely(DataFilePath(basePath), JoinText(basePath, TargetName, site));
        copied = outcome.refusal == platform::Refusal::None;
    }
    if (!copied)
        EndWithMessage("Backup of FAREA.DAT to FAREA.001 failed!");
}

}  // namespace areaflag
