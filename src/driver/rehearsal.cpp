#include "driver/rehearsal.h"

#include "areastore/area_sites.h"
#include "areastore/field_accessors.h"
#include "console/run_end.h"
#include "driver/backup.h"
#include "driver/backup_check.h"
#include "driver/command.h"
#include "driver/main_sites.h"
#include "driver/run_lock.h"
#include "driver/undo.h"
#include "messages/describe.h"
#include "platform/access_checks.h"

namespace areaflag {

namespace {

const char BackupFailed[] = "Backup of FAREA.DAT to FAREA.001 failed!";

RunStop StopWith(const Failure& failure) {
    return RunStop{failure, std::nullopt};
}

RunStop StopWith(const CheckMessage& message) {
    return RunStop{std::nullopt, message};
}

// Whether the program's name is that of a shell or of a program that does nothing, which
// would take "/C" for a file name or copy nothing.
bool IsNoDosInterpreter(const std::string& program) {
    const std::size_t slash = program.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
    for (const char* other : {"sh", "bash", "dash", "zsh", "ksh", "mksh", "csh", "tcsh", "fish",
                              "busybox", "true", "false"}) {
        if (name == other)
            return true;
    }
    return false;
}

// What the backup through the interpreter would meet: COMSPEC unset or not to be started
// (failures, as RunCommand raises them), or a program that takes no COPY.
std::optional<RunStop> InterpreterStop(const BoardFiles& files, TextEncoding encoding) {
    const FailureSite site = MainSite(MainPosition::RunBackupCommand);
    Text program;
    try {
        program = InterpreterToStart(site);
        platform::InterpreterRun start = platform::StartAnswerOf(program);
        if (start.refusal != Refusal::None)
            RaiseStartRefusal(program, start, site);
    } catch (const Failure& failure) {
        return StopWith(failure);
    }
    if (!IsNoDosInterpreter(program))
        return std::nullopt;
    BackupFailure problem;
    problem.cause = BackupFailure::Cause::NoDosInterpreter;
    problem.program = program;
    problem.dataFile = platform::HostPathOf(files.dataFile);
    problem.backup = BackupHostPath(files);
    return StopWith(CheckMessage{BackupFailed, BackupFailureWords(problem, encoding)});
}

// What the copy to FAREA.001 would meet, whoever makes it: the copy is made beside it and
// renamed over it, and needs the data file's size in room.
std::optional<RunStop> BackupTargetStop(const BoardFiles& files, std::int64_t bytes,
                                        TextEncoding encoding) {
    const platform::AccessAnswer answer = platform::ReplaceAnswerOf(files.backup, bytes);
    if (answer.refusal == Refusal::None)
        return std::nullopt;
    BackupFailure problem;
    problem.cause = BackupFailure::Cause::OwnCopy;
    problem.refusal = answer.refusal;
    problem.reason = answer.reason;
    problem.failedName = answer.hostPath;
    problem.dataFile = platform::HostPathOf(files.dataFile);
    problem.backup = BackupHostPath(files);
    return StopWith(CheckMessage{BackupFailed, BackupFailureWords(problem, encoding)});
}

// A data file that opens only for reading fails at the first record written, as access
// denied (the run's open falls back to read-only access).
std::optional<RunStop> DataFileStop(const BoardFiles& files, std::int16_t FirstArea) {
    const platform::AccessAnswer answer = platform::WriteAnswerOf(files.dataFile.text());
    if (answer.refusal == Refusal::None)
        return std::nullopt;
    FailureDetail detail;
    detail.action = Action::WriteArea;
    detail.name = files.dataFile.text();
    detail.hostPath = answer.hostPath;
    detail.refusal = Refusal::AccessDenied;
    detail.reason = answer.reason;
    if (detail.reason.kind == ReasonKind::None && answer.refusal == Refusal::WriteProtected)
        detail.reason.kind = ReasonKind::ReadOnlyFileSystem;
    detail.area = FirstArea;
    return StopWith(
        Failure{FailureNumber::AccessDenied, AreaStoreSite(AreaStorePosition::WriteData), detail});
}

}  // namespace

[[gnu::cold]] Rehearsal RehearseRun(AreaStore& store, const Text& commandTail,
                                    TextEncoding encoding, bool undo) {
    Rehearsal rehearsal;
    PreparedRun& prepared = rehearsal.prepared;
    try {
        PrepareRun(store, commandTail, AreaFileOpening::ReadOnly, encoding, prepared);
    } catch (const CheckMessage& message) {
        rehearsal.end = StopWith(message);
        return rehearsal;
    } catch (const Failure& failure) {
        if (failure.detail.action == Action::OpenDataFile &&
            failure.detail.refusal == Refusal::FileNotFound) {
            // The run creates it empty: no area, so the range check ends the run.
            rehearsal.missingDataFile = failure;
            try {
                CheckRange(prepared.config, 0, 0, platform::File(), failure.detail.hostPath,
                           encoding);
            } catch (const CheckMessage& message) {
                rehearsal.end = StopWith(message);
            }
            return rehearsal;
        }
        rehearsal.end = StopWith(failure);
        return rehearsal;
    }
    // An undo decides each area from the last run's record, read as the undo reads it.
    std::optional<UndoPlan> plan;
    try {
        if (undo)
            plan = PlanUndo(store, prepared, encoding);
    } catch (const CheckMessage& message) {
        rehearsal.end = StopWith(message);
        return rehearsal;
    } catch (const Failure& failure) {
        rehearsal.end = StopWith(failure);
        return rehearsal;
    }
    const RunChanges changes(prepared.config, std::move(plan));

    // First of all: another run working on the board stops this one at once.
    try {
        RefuseWhenAnotherRunWorksOnBoard(store.files);
    } catch (const Failure& failure) {
        rehearsal.stops.push_back(StopWith(failure));
    }
    const BoardFiles& files = store.files;
    try {
        const Text command = BackupCommand(files);
        if (OwnCopyReasonFor(command, prepared.BasePath, files) == OwnCopyReason::None) {
            if (std::optional<RunStop> stop = InterpreterStop(files, encoding))
                rehearsal.stops.push_back(*stop);
        }
    } catch (const Failure& failure) {
        rehearsal.stops.push_back(StopWith(failure));
    }
    // The copy needs room for the whole file, records past the run's reach included.
    const platform::FileOpen data =
        platform::OpenFile(store.files.dataFile, platform::Access::ReadOnly);
    const std::int64_t bytes = platform::LengthOf(data.file).bytes;
    if (std::optional<RunStop> stop = BackupTargetStop(files, bytes, encoding))
        rehearsal.stops.push_back(*stop);
    if (std::optional<RunStop> stop = DataFileStop(files, prepared.config.FirstArea))
        rehearsal.stops.push_back(*stop);
    if (!rehearsal.stops.empty())
        return rehearsal;

    // What the loop would change, read as the loop reads it.
    rehearsal.dataFile = platform::HostPathOf(store.files.dataFile);
    rehearsal.backup = BackupHostPath(files);
    try {
        OpenAreaFile(store, AreaFileOpening::ReadOnly);
        for (std::int32_t area = prepared.config.FirstArea; area <= prepared.config.LastArea;
             ++area) {
            ReadRecord(store, static_cast<std::int16_t>(area));
            const std::int16_t bit4 = GetFlagBit4(store.AreaBuffer);
            if (bit4 != changes.Bit4After(area, bit4))
                ++rehearsal.changing;
        }
    } catch (const Failure& failure) {
        rehearsal.end = StopWith(failure);
    }
    CloseAreaFile(store);
    return rehearsal;
}

[[gnu::cold]] std::vector<std::string> RehearsalLines(const Rehearsal& rehearsal,
                                                      const std::string& program,
                                                      TextEncoding encoding) {
    std::vector<std::string> lines;
    const auto stopLine = [&](const RunStop& stop) {
        if (stop.failure) {
            return program + ": " + Describe(*stop.failure, encoding) +
                   " (areaflag would end with \"" + FailureReportText(*stop.failure) + "\")";
        }
        return program + ": " + stop.message->explanation + " (areaflag would end with \"" +
               stop.message->text + "\")";
    };
    if (rehearsal.missingDataFile) {
        // The rehearsal creates nothing; the run would create the file empty.
        std::string line = program + ": " + Describe(*rehearsal.missingDataFile, encoding) +
                           "; areaflag would create it empty";
        if (rehearsal.end && rehearsal.end->message)
            line += " and end with \"" + rehearsal.end->message->text + "\"";
        lines.push_back(line);
        return lines;
    }
    if (rehearsal.end && rehearsal.end->message) {
        // areaflag's own lines, as it would show them.
        lines.push_back(rehearsal.end->message->text);
        if (!rehearsal.end->message->explanation.empty())
            lines.push_back("areaflag: " + rehearsal.end->message->explanation);
    } else if (rehearsal.end) {
        lines.push_back(stopLine(*rehearsal.end));
        return lines;
    }
    for (const RunStop& stop : rehearsal.stops)
        lines.push_back(stopLine(stop));
    for (const std::string& note : rehearsal.prepared.config.notes)
        lines.push_back("areaflag: note: " + note);
    return lines;
}

}  // namespace areaflag
