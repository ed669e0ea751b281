/*
 * Predicts which steps of a planned run would fail by putting the same questions beforehand: is
 * another run at work, can the backup command be built and its interpreter start, can the backup
 * be replaced, can the data file be written. Each obstacle adds an entry with the name concerned,
 * the cause and the words areaflag would end with. Finding one does not end the search, so a
 * single call can report several.
 */
#include "run_stops.h"

#include "areastore/area_sites.h"
#include "console/run_end.h"
#include "driver/backup_policy.h"
#include "driver/main_sites.h"
#include "driver/run_command.h"
#include "driver/run_lock.h"
#include "failure/failure_words.h"
#include "failure/refusal_table.h"
#include "platform/access_checks.h"

namespace areaflag::list {

namespace {

using platform::Refusal;

// Quoted as fixed words, while the other endings are worded by FailureReportText from a failure's
// number and site.
const std::string BackupFailed = "Backup of FAREA.DAT to FAREA.001 failed!";

std::string WouldEndWith(const std::string& words) {
    return " (areaflag would end with \"" + words + "\")";
}

std::string WouldEndWith(FailureNumber number, FailureSite site) {
    return WouldEndWith(FailureReportText(Failure{number, site}));
}

// The callers ask about replacing and writing, so a denied access is worded as a missing right to
// write; other refusals keep their general words.
std::string WriteWords(Refusal refusal) {
    if (refusal == Refusal::AccessDenied)
        return "not writable for this user";
    return RefusalWords(refusal);
}

// The directory a DOS-style name lies in, as the name writes it.
std::string DirectoryOfName(const std::string& name) {
    // Either separator counts, whichever stands last: "C:\BBS/MWORK\FAREA.001" gives
    // "C:\BBS/MWORK", and a bare "FAREA.001" gives ".".
    const std::size_t separator = name.find_last_of("\\/");
    return separator == std::string::npos ? std::string(".") : name.substr(0, separator);
}

}  // namespace

std::vector<RunStop> StopsOfRun(const RunPlan& plan) {
    std::vector<RunStop> stops;
    if (AnotherRunWorksOnBoard(plan.files.dataFile.text))
        stops.push_back(
            {plan.files.dataFile.text, "another run is working on this board" +
                                           WouldEndWith(FailureNumber::SharingViolation,
                                                        MainSite(MainPosition::TakeRunLock))});
    const FailureSite start = MainSite(MainPosition::RunBackupCommand);
    // Stays false when building the command throws, so that failure is reported once and no
    // interpreter is looked for.
    bool throughInterpreter = false;
    try {
        const Text command = BackupCommand(plan.files);
        // The interpreter matters only when there is no reason for areaflag to make the copy
        // itself.
        throughInterpreter =
            OwnCopyReasonFor(command, plan.BasePath, plan.files) == OwnCopyReason::None;
    } catch (const Failure& failure) {
        stops.push_back({plan.BasePath, "the backup command would be " +
                                            FailureNumberWords(failure.number) +
                                            WouldEndWith(FailureReportText(failure))});
    }
    if (throughInterpreter) {
        Text program;
        if (!FindInterpreter(program)) {
            // Without a program there is nothing to test, so a missing COMSPEC and an interpreter
            // that cannot start exclude each other; both would end the run at the same site.
            stops.push_back({"COMSPEC", "not set, so the backup cannot start" +
                                            WouldEndWith(FailureNumber::InvalidArgument, start)});
        } else if (const Refusal refusal = platform::StartRefusalOf(program);
                   refusal != Refusal::None) {
            stops.push_back(
                {program, "the interpreter COMSPEC names cannot start: " + RefusalWords(refusal) +
                              WouldEndWith(FailureNumberFor(refusal), start)});
        }
    }
    // The backup is written beside FAREA.001 and renamed over it, whoever makes it.
    if (const Refusal refusal = platform::ReplaceRefusalOf(plan.files.backup);
        refusal != Refusal::None) {
        // The entry names the directory, not the backup file, because renaming a file into place
        // depends on rights to the directory.
        stops.push_back(
            {DirectoryOfName(plan.files.backup),
             WriteWords(refusal) + ", so the backup would fail" + WouldEndWith(BackupFailed)});
    }
    // A data file that opens only for reading fails at the first record written.
    if (const Refusal refusal = platform::WriteRefusalOf(plan.files.dataFile.text);
        refusal != Refusal::None) {
        stops.push_back({plan.files.dataFile.text,
                         WriteWords(refusal) + ", so the first write would fail" +
                             WouldEndWith(FailureNumber::AccessDenied,
                                          AreaStoreSite(AreaStorePosition::WriteData))});
    }
    return stops;
}

}  // namespace areaflag::list
