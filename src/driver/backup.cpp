#include "driver/backup.h"

#include "console/console.h"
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

}  // namespace

void BackUpAreaFile(Console& console, const Text& basePath) {
    const Text command = JoinAll({"COPY ", basePath, SourceName + " ", basePath, TargetName},
                                 MainSite(MainPosition::JoinBackupCommand));
    bool copied = false;
    if (command.size() <= MaxCommandLength) {
        const CommandOutcome outcome =
            RunCommand(console, command, MainSite(MainPosition::RunBackupCommand));
        copied = outcome.Succeeded();
        // The interpreter's own error line stands where the program's cursor is; the
        // message goes below it so that both stay readable.
        if (!copied)
            EndLine(console);
    } else {
        // The interpreter would get the command cut short and copy to the wrong place:
        // copy the file ourselves, the same safe way the interpreter's COPY does.
        const FailureSite site = MainSite(MainPosition::JoinBackupPaths);
        const platform::CopyOutcome outcome = platform::CopyFileSafely(
            JoinText(basePath, SourceName, site), JoinText(basePath, TargetName, site));
        copied = outcome.refusal == platform::Refusal::None;
    }
    if (!copied)
        EndWithMessage("Backup of FAREA.DAT to FAREA.001 failed!");
}

}  // namespace areaflag
