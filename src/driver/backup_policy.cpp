/*
 * Builds the backup command and decides whether the interpreter can be trusted with it. The
 * decision tests the command's length, then the characters of the base path, then which file the
 * source name leads to, and the first test that fails gives the reason.
 */
#include "driver/backup_policy.h"

#include "driver/main_sites.h"
#include "driver/run_command.h"
#include "platform/files.h"
#include "platform/process.h"

namespace areaflag {

Text BackupCommand(const BoardFiles& files) {
    const FailureSite site = MainSite(MainPosition::JoinBackupCommand);
    Text command;
    for (const Text& piece : {Text("COPY "), files.copySource, Text(" "), files.backup})
        command = JoinText(command, piece, site);
    return command;
}

bool InterpreterWouldNotTakeLiterally(const Text& basePath) {
    if (platform::InterpreterReadsSlashAsSwitch() && basePath.find('/') != Text::npos)
        return true;
    const Text special = " \t,;=&|<>^()\"%!*?+";
    for (const char c : basePath) {
        // The cast keeps bytes from 0x80 up, negative where char is signed, from counting as
        // control bytes.
        if (static_cast<unsigned char>(c) < 0x20 || special.find(c) != Text::npos)
            return true;
    }
    return false;
}

bool CopyCommandReachesDataFile(const BoardFiles& files) {
    return platform::NamesSameFile(files.copySource, files.dataFile.text);
}

OwnCopyReason OwnCopyReasonFor(const Text& command, const Text& basePath, const BoardFiles& files) {
    // A command of exactly 124 characters still goes through whole; at 125 RunCommand would cut
    // it.
    if (command.size() > MaxCommandLength)
        return OwnCopyReason::CommandTooLong;
    if (InterpreterWouldNotTakeLiterally(basePath))
        return OwnCopyReason::NotTakenLiterally;
    if (!CopyCommandReachesDataFile(files))
        return OwnCopyReason::SourceIsAnotherFile;
    return OwnCopyReason::None;
}

}  // namespace areaflag
