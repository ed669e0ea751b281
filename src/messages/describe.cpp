#include "messages/describe.h"

#include "failure/failure_table.h"

namespace areaflag {

[[gnu::cold]] std::string RefusalReasonWords(Refusal refusal, const RefusalReason& reason,
                                             FailureNumber number, TextEncoding encoding) {
    switch (reason.kind) {
        case ReasonKind::MissingDirectory:
            return "no directory " + ShownCut(reason.place, encoding);
        case ReasonKind::NotADirectory:
            return ShownCut(reason.place, encoding) + " is no directory";
        case ReasonKind::UnmappedDrive:
            return "invalid drive: " + reason.place + " is not set to a directory";
        case ReasonKind::ForeignLink:
            return ShownCut(reason.place, encoding) + " is a symbolic link of user " +
                   std::to_string(reason.number) +
                   ", which is not followed (only the runner's and root's links are)";
        case ReasonKind::Directory:
            return "a directory, not a file";
        case ReasonKind::Fifo:
            return "a FIFO, not a file";
        case ReasonKind::Device:
            return "a device, not a file";
        case ReasonKind::Socket:
            return "a socket, not a file";
        case ReasonKind::LineFeedEndings:
            return "its lines end in LF alone, and each must end in CR LF "
                   "(" AREAFLAG_LINE_END_REMEDY ")";
        case ReasonKind::ReadOnlyFileSystem:
            return AREAFLAG_READ_ONLY_WORDS;
        case ReasonKind::NotWritable:
            return "not writable for this user";
        case ReasonKind::AppendOnly:
            return "the file is append-only (chattr +a): it can grow, but not be written in place";
        case ReasonKind::Immutable:
            return "the file is immutable (chattr +i)";
        case ReasonKind::OthersFileInSticky:
            return "it belongs to user " + std::to_string(reason.number) +
                   ", and its directory lets only a file's owner replace it (sticky)";
        case ReasonKind::NoRoom:
            return "no room for " + GroupedNumber(reason.number) + " bytes on its file system";
        case ReasonKind::SymbolicLink:
            return "a symbolic link, not a file";
        case ReasonKind::SharedFile:
            return "a file with " + std::to_string(reason.number) +
                   " names, which other names share";
        case ReasonKind::OthersFile:
            return "a file of user " + std::to_string(reason.number) +
                   ", who owns neither FAREA.DAT nor this run";
        case ReasonKind::OpenDirectory:
            return "its directory " + ShownCut(reason.place, encoding) +
                   " lets any user put files there (writable by all, not sticky)";
        case ReasonKind::ReadOnlyAttribute:
            return std::string(RefusalWords(refusal)) + ": the file is read-only (ATTRIB -R " +
                   (reason.number != 0 ? "-H " : "") + ShownCut(reason.place, encoding) +
                   " clears it)";
        case ReasonKind::None:
            break;
    }
    // A write-protected medium, in the words of the system the program runs on.
    if (refusal == Refusal::WriteProtected)
        return AREAFLAG_READ_ONLY_WORDS;
    if (refusal != Refusal::None)
        return RefusalWords(refusal);
    return FailureNumberWords(number);
}

namespace {

// Why the system refused, as closely as the failing call could tell.
std::string ReasonWords(const RunStop& failure, TextEncoding encoding) {
    return RefusalReasonWords(failure.detail.refusal, failure.detail.reason, failure.number,
                              encoding);
}

// How far a configuration file went when a line was missing.
std::string LineEndWords(const RunStop& failure, TextEncoding encoding) {
    const int line = failure.detail.line;
    if (failure.number != FailureNumber::InputPastEnd)
        return ReasonWords(failure, encoding);
    if (line == 1)
        return "the file is empty";
    const std::string ended = "the file ends after line " + std::to_string(line - 1);
    if (failure.detail.reason.kind == ReasonKind::LineFeedEndings)
        return ended + ": " + ReasonWords(failure, encoding);
    return ended + " (each line must end in CR LF; a Ctrl-Z ends the file)";
}

// Who holds a lock in the way, where the system said.
std::string HolderWords(const FailureDetail& detail) {
    if (detail.holder <= 0)
        return {};
    return " (process " + std::to_string(detail.holder) + ")";
}

// What was being done, and on what.
std::string ActionWords(const RunStop& failure, const std::string& where) {
    const FailureDetail& detail = failure.detail;
    switch (detail.action) {
        case Action::None:
            return {};
        case Action::OpenConfigFile:
            return "cannot open the configuration file " + where;
        case Action::ReadConfigLine:
            return "cannot read line " + std::to_string(detail.line) + " of " + where;
        case Action::JoinBackupCommand:
            return "cannot join the backup command";
        case Action::FindInterpreter:
            return "cannot start the command interpreter";
        case Action::StartInterpreter:
            return "cannot start the command interpreter that COMSPEC names, " + where;
        case Action::JoinDataFilePath:
            return "cannot join line 1 with \\MWORK\\FAREA.DAT";
        case Action::CreateDataFile:
            return "cannot create " + where;
        case Action::OpenDataFile:
            return "cannot open " + where;
        case Action::MeasureDataFile:
            return "cannot take the length of " + where;
        case Action::ReadArea:
            return "cannot read area " + std::to_string(detail.area) + " of " + where;
        case Action::WriteArea:
            return "cannot write area " + std::to_string(detail.area) + " of " + where;
        case Action::UseUnopenedDataFile:
            return "a data file operation at location " +
                   std::to_string(FailureLocation(failure.site)) + " found no file open";
        case Action::StoreTextField:
            return "cannot store a text field";
        case Action::TakeRunLock:
            return "another run of areaflag is working on " + where + HolderWords(detail);
        case Action::LockForBackup:
            return "cannot lock " + where + " for its backup" + HolderWords(detail);
        case Action::KeepBackups:
            return "cannot keep the backup " + where;
        case Action::LockArea:
            return "cannot lock area " + std::to_string(detail.area) + " of " + where +
                   HolderWords(detail);
        case Action::CheckWrittenArea:
            return "another program cut " + where + " short while area " +
                   std::to_string(detail.madeUpLast) +
                   " was written, and the write made it that long again: areas " +
                   std::to_string(detail.madeUpFirst) + " to " + std::to_string(detail.madeUpLast) +
                   " may now hold bytes that were never there" +
                   (detail.area > 0
                        ? "; nothing of area " + std::to_string(detail.area) + " was written"
                        : std::string());
        case Action::FlushDataFile:
            return "cannot bring the run's writes to " + where + " onto the disk";
        case Action::TrustBackupName:
            return "will not keep backups under " + where;
        case Action::LockForRun:
            return "cannot lock " + where + " for the run";
        case Action::StopWaitForArea:
            return "stopped by " + detail.stoppedBy + " while waiting for area " +
                   GroupedNumber(detail.area) + " of " + where + HolderWords(detail);
        case Action::StopWaitForBackupLock:
            return "stopped by " + detail.stoppedBy + " while waiting to lock " + where +
                   " for its backup" + HolderWords(detail);
        case Action::StopWaitForRunLock:
            return "stopped by " + detail.stoppedBy + " while waiting to lock " + where +
                   " for the run" + HolderWords(detail);
        case Action::StopWaitForLease:
            return "stopped by " + detail.stoppedBy + " while waiting for " +
                   (detail.area > 0 ? "area " + GroupedNumber(detail.area) + " of " : "") + where;
        case Action::ReadRunRecord:
            return "cannot read the last run's record " + where;
        case Action::WriteRunRecord:
            return "cannot write the run's record " + where;
        case Action::TrustRunRecord:
            return "will not keep the run's record under " + where;
    }
    return {};
}

// Why, after the action.
std::string WhyWords(const RunStop& failure, TextEncoding encoding) {
    switch (failure.detail.action) {
        case Action::ReadConfigLine:
            return LineEndWords(failure, encoding);
        case Action::FindInterpreter:
            return "COMSPEC is not set";
        case Action::TakeRunLock:
            return "a second run waits for nothing and changes nothing";
        case Action::CheckWrittenArea:
            return FailureNumberWords(failure.number);
        case Action::TrustBackupName:
            return ReasonWords(failure, encoding) +
                   "; nothing of the board's backups was moved, replaced or removed";
        case Action::TrustRunRecord:
            return ReasonWords(failure, encoding) + "; it was neither read nor replaced";
        case Action::LockForRun:
            if (failure.detail.refusal == Refusal::SharingViolation)
                return "held by another program, which locks the whole file or a wide range of "
                       "it";
            break;
        case Action::StopWaitForArea:
            return "held by another program; nothing of that area was written";
        case Action::StopWaitForBackupLock:
        case Action::StopWaitForRunLock:
            return "held by another program; nothing was copied or changed";
        case Action::StopWaitForLease:
            return failure.detail.area > 0
                       ? "held by another program under a lease; nothing of that area was written"
                       : "held by another program under a lease; nothing was copied or changed";
        default:
            break;
    }
    return ReasonWords(failure, encoding);
}

// Where the name came from when the host path does not show it: the configuration
// file's name or COMSPEC as given.
std::string NamedWords(const RunStop& failure, const std::string& where, TextEncoding encoding) {
    const FailureDetail& detail = failure.detail;
    if (detail.name.empty() || ShownCut(detail.name, encoding) == where)
        return {};
    switch (detail.action) {
        case Action::OpenConfigFile:
            return " (named " + Quoted(detail.name, encoding) + ")";
        case Action::StartInterpreter:
            return " (COMSPEC: " + Quoted(detail.name, encoding) + ")";
        default:
            break;
    }
    return {};
}

}  // namespace

[[gnu::cold]] std::string Describe(const RunStop& failure, TextEncoding encoding) {
    if (!failure.words.empty())
        return failure.words;
    const FailureDetail& detail = failure.detail;
    const std::string where =
        ShownCut(detail.hostPath.empty() ? detail.name : detail.hostPath, encoding);
    std::string words = ActionWords(failure, where);
    if (words.empty())
        words = FailureNumberWords(failure.number);
    else
        words += ": " + WhyWords(failure, encoding);
    words += NamedWords(failure, where, encoding);
    if (!detail.origin.empty())
        words += " (" + detail.origin + ")";
    return words;
}

[[gnu::cold]] std::string BackupFailedWords(const std::string& dataFile, const std::string& backup,
                                            const std::string& why, TextEncoding encoding) {
    return "cannot back up " + ShownCut(dataFile, encoding) + " to " + ShownCut(backup, encoding) +
           ": " + why;
}

std::string ConfigLineWords(const std::string& configName, int line, const std::string& text,
                            TextEncoding encoding) {
    return "line " + std::to_string(line) + " of " + ShownCut(configName, encoding) + ": " +
           Quoted(text, encoding);
}

std::string BasePathHints(const std::string& basePath) {
    std::string hints;
    if (basePath.rfind("\xEF\xBB\xBF", 0) == 0)
        hints += ", which begins with a UTF-8 byte order mark";
    if (!basePath.empty() && (basePath.back() == ' ' || basePath.back() == '\t')) {
        hints += hints.empty() ? ", which" : " and";
        hints += basePath.back() == ' ' ? " ends in a blank" : " ends in a tab";
    }
    return hints;
}

std::string AreasWords(std::int32_t count) {
    if (count == 0)
        return "no area";
    return std::to_string(count) + (count == 1 ? " area" : " areas");
}

std::string GroupedNumber(std::int64_t number) {
    const std::string digits = std::to_string(number < 0 ? -number : number);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return number < 0 ? "-" + grouped : grouped;
}

}  // namespace areaflag
