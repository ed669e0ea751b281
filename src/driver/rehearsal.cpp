#include "driver/rehearsal.h"

#include <utility>

#include "areastore/area_sites.h"
#include "console/run_end.h"
#include "driver/backup.h"
#include "driver/run_effects.h"
#include "messages/describe.h"
#include "messages/help.h"
#include "platform/access_checks.h"
#include "platform/interpreter_kind.h"
#include "platform/lock_probes.h"

namespace areaflag {

namespace {

using platform::Access;
using platform::Refusal;

std::string HolderWords(std::int64_t holder) {
    return holder != 0 ? " (process " + std::to_string(holder) + ")" : "";
}

std::string WaitWords(int seconds) {
    return "the run would wait up to " + GroupedNumber(seconds) + " s for it";
}

// The run's steps answered without doing them. Nothing here decides how the run goes on:
// each answer is the refusal the real step would meet, or none, and the run's own code
// takes it from there.
class DryRunEffects final : public RunEffects {
  public:
    DryRunEffects(AreaStore& store, Rehearsal& rehearsal) : store_(store), rehearsal_(rehearsal) {}

    bool wouldCreateDataFile = false;

    // Read-only, whatever access the run asks for: an open for writing is answered by
    // whether the file may be written, and the read-only open stands for it.
    platform::FileOpen OpenDataFile(platform::FileName& name, Access access,
                                    const platform::FileIdentity& expected,
                                    const platform::WaitWatch&) override {
        platform::FileOpen opened = platform::OpenFile(name, Access::ReadOnly, expected);
        if (access == Access::ReadOnly || opened.refusal != Refusal::None)
            return opened;
        const platform::AccessAnswer writable = platform::WriteAnswerOf(name.text());
        if (writable.refusal != Refusal::None) {
            platform::FileOpen refused;
            refused.refusal = writable.refusal;
            refused.reason = writable.reason;
            refused.hostPath = writable.hostPath;
            return refused;
        }
        opened.file = std::move(opened.file).WithAccess(access);
        return opened;
    }

    // The data file is not made: the open after it finds it missing still, which the
    // rehearsal tells as the run's creation of an empty file.
    Refusal CreateEmptyFile(const std::string& name) override {
        const platform::AccessAnswer answer = platform::ReplaceAnswerOf(name, 0);
        if (answer.refusal == Refusal::None)
            wouldCreateDataFile = true;
        return answer.refusal;
    }

    // A file the run would have open for writing takes the write; one it could open only
    // for reading refuses it, as the system refuses a write through a read-only handle.
    platform::Transfer WriteAt(const platform::File& file, std::uint64_t, const unsigned char*,
                               std::size_t count) override {
        if (file.access() == Access::ReadOnly)
            return platform::Transfer{{Refusal::AccessDenied, {}}, 0};
        return platform::Transfer{{Refusal::None, {}}, count};
    }

    Refusal FlushToDisk(const platform::File&) override { return Refusal::None; }

    // The records that BeforeAreas found held: refused when the run would not wait (it
    // asks again with its wait, or ends); with a wait, told once and taken.
    platform::LockOutcome LockForWriting(const platform::File&, std::uint64_t offset, std::uint64_t,
                                         int seconds, const platform::WaitWatch&) override {
        const auto area = static_cast<std::int64_t>(offset / AreaRecordSize) + 1;
        for (HeldRun& held : held_) {
            if (area < held.first || area >= held.first + held.count)
                continue;
            if (seconds == 0)
                return platform::LockOutcome{{Refusal::SharingViolation, {}}, held.holder, false};
            if (!held.told) {
                held.told = true;
                const std::string areas =
                    held.count == 1 ? "area " + GroupedNumber(held.first) + " is"
                                    : "areas " + GroupedNumber(held.first) + " to " +
                                          GroupedNumber(held.first + held.count - 1) + " are";
                rehearsal_.notes.push_back(Words(areas + " held now by another program" +
                                                 HolderWords(held.holder) + ": " +
                                                 WaitWords(seconds)));
            }
            return {};
        }
        return {};
    }

    // Nothing was written, so nothing is read back: the checks of what was written have
    // nothing to tell.
    platform::Transfer ReadBackAt(const platform::File&, std::uint64_t, unsigned char*,
                                  std::size_t) override {
        return platform::Transfer{{Refusal::AccessDenied, {}}, 0};
    }

    // Only an interpreter known to copy as the backup needs is answered for, by what its
    // COPY would meet; any other the dry run cannot start, and says so.
    InterpreterOutcome RunInterpreter(const std::string& program, const std::string&,
                                      const platform::File*) override {
        const platform::InterpreterIdentity identity = platform::IdentifyInterpreter(program);
        InterpreterOutcome outcome;
        platform::InterpreterRun& run = outcome.run;
        switch (identity.kind) {
            case platform::InterpreterKind::AreaflagCmd:
            case platform::InterpreterKind::SystemCmd: {
                const platform::CopyUse use = identity.kind == platform::InterpreterKind::SystemCmd
                                                  ? platform::CopyUse::WriteTarget
                                                  : platform::CopyUse::ReplaceTarget;
                std::string failedName;
                outcome.copyRefused =
                    CopyAnswer(store_.files.copySource, store_.files.backup, use, failedName);
                run.exited = true;
                run.exitStatus = outcome.copyRefused.refusal == Refusal::None ? 0 : 1;
                return outcome;
            }
            case platform::InterpreterKind::BatchFile:
                // A batch file is no program: the system would start it through the
                // interpreter that COMSPEC names, which is the batch file itself, and refuses
                // the start as no program of its format (access denied).
                run.refusal = Refusal::AccessDenied;
                run.hostPath = identity.hostPath;
                return outcome;
            case platform::InterpreterKind::Directory:
            case platform::InterpreterKind::Missing:
            case platform::InterpreterKind::Refused:
                run.refusal = identity.refusal;
                run.reason = identity.reason;
                run.hostPath = identity.hostPath;
                return outcome;
            case platform::InterpreterKind::Unknown:
                break;
        }
        rehearsal_.cannotKnow = true;
        rehearsal_.notes.push_back(
            Words("COMSPEC names ") + Shown(identity.hostPath) +
            Words(", which the dry run does not know: whether it copies is found only when the "
                  "run proves the backup (areaflag would end with \"" +
                  std::string(BackupFailedMessage) + "\" if it does not)"));
        run.exited = true;
        return outcome;
    }

    platform::CopyOutcome CopyFileSafely(const std::string& source,
                                         const std::string& target) override {
        platform::CopyOutcome outcome;
        outcome.refusal =
            CopyAnswer(source, target, platform::CopyUse::ReplaceTarget, outcome.failedName)
                .refusal;
        return outcome;
    }

    // No copy was made to compare: the data file as the run would then hold it.
    BackupCheck CompareBackupWithDataFile(BoardFiles& files) override {
        BackupCheck check;
        platform::FileOpen data = platform::OpenFile(files.dataFile, Access::ReadOnly);
        check.dataFilePath =
            data.refusal == Refusal::None ? platform::HostPathOf(data.file) : data.hostPath;
        check.backupPath = BackupHostPath(files);
        if (data.refusal != Refusal::None) {
            check.mismatch = DataFileUnreadableWords(data.refusal);
            return check;
        }
        check.matches = true;
        check.dataFile = data.identity;
        check.dataFileHandle = std::move(data.file);
        return check;
    }

    // The run's own new file takes the rights it is given.
    platform::BackupRights GiveOldBackupRights(const platform::File&, const std::string&,
                                               const platform::File&) override {
        return {};
    }

    // Nothing is taken: the lock is probed; a board program's lock that the run would wait
    // for is told once and taken as given.
    platform::LockOutcome TakeRunLock(const platform::File& file, platform::File&, int seconds,
                                      const platform::WaitWatch&) override {
        const platform::LockOutcome probed = platform::ProbeRunLock(file);
        if (probed.refusal == Refusal::None || !probed.otherProgram || seconds == 0)
            return probed;
        TellWholeFileHeld(probed.holder, seconds);
        return {};
    }

    platform::LockOutcome ShareWholeFile(const platform::File&, int seconds,
                                         const platform::WaitWatch&) override {
        platform::FileOpen data = platform::OpenFile(store_.files.dataFile, Access::ReadOnly);
        if (data.refusal != Refusal::None)
            return {};
        const platform::LockOutcome probed = platform::ProbeHeld(
            data.file, 0, platform::RunLockOffset, platform::LockIntent::Sharing);
        if (probed.refusal != Refusal::SharingViolation)
            return {};
        if (seconds == 0)
            return probed;
        TellWholeFileHeld(probed.holder, seconds);
        return {};
    }

    void UnshareWholeFile(const platform::File&) override {}

    platform::SecondName GiveSecondName(const std::string&, const std::string& to) override {
        const platform::AccessAnswer answer = platform::ReplaceAnswerOf(to, 0);
        return platform::SecondName{{answer.refusal, answer.reason}, false};
    }

    platform::NameChange RenameToFreeName(const std::string& from, const std::string& to) override {
        return ChangeAnswerOf(from, to);
    }

    platform::NameChange RenameOver(const std::string& from, const std::string& to, bool) override {
        return ChangeAnswerOf(from, to);
    }

    platform::NameChange RemoveName(const std::string& name) override {
        return ChangeAnswerOf(name, name);
    }

    // Nothing was copied or kept aside: the new backup would hold the data file's bytes,
    // and the old one is FAREA.001 as it stands.
    bool NewBackupIsTheOld(const BoardFiles& files, const std::string&) override {
        return SameBytes(files.backup, files.dataFile.text());
    }

    // The record is made beside its name and renamed over it, as the backup's copy is.
    Refusal ReplaceFileSafely(const std::string& name, const std::string& bytes) override {
        return platform::ReplaceAnswerOf(name, static_cast<std::int64_t>(bytes.size())).refusal;
    }

    // A change of a name in its directory: refused while the file it moves or removes is
    // open elsewhere without sharing its removal (the system opens it for that), else it
    // meets what a file made there and renamed over the name would meet.
    static platform::NameChange ChangeAnswerOf(const std::string& moved, const std::string& name) {
        platform::AccessAnswer answer =
            platform::SharingAnswerOf(moved, platform::CopyUse::ReplaceTarget);
        if (answer.refusal == Refusal::None)
            answer = platform::ReplaceAnswerOf(name, 0);
        platform::NameChange change(answer.refusal);
        change.reason = answer.reason;
        return change;
    }

    std::vector<platform::LeftoverCopy> ClearLeftoverCopies(const std::string&,
                                                            const std::string&) override {
        return {};
    }

    // The records of the range held now, found by one probe over the whole range.
    void BeforeAreas(const AreaStore& store, std::int16_t first, std::int16_t last) override {
        if (!store.backedUpHandle.IsOpen() || last < first)
            return;
        const platform::RecordsProbe probe = platform::ProbeHeldRecords(
            store.backedUpHandle, static_cast<std::uint64_t>(first - 1) * AreaRecordSize,
            AreaRecordSize, static_cast<std::uint64_t>(last - first + 1),
            platform::LockIntent::Writing);
        for (const platform::HeldRecords& held : probe.held) {
            held_.push_back(HeldRun{first + static_cast<std::int64_t>(held.first),
                                    static_cast<std::int64_t>(held.count), held.holder});
        }
    }

  private:
    struct HeldRun {
        std::int64_t first = 0;
        std::int64_t count = 0;
        std::int64_t holder = 0;
        bool told = false;
    };

    void TellWholeFileHeld(std::int64_t holder, int seconds) {
        if (wholeFileTold_)
            return;
        wholeFileTold_ = true;
        rehearsal_.notes.push_back(Words("the whole of ") +
                                   Shown(platform::HostPathOf(store_.files.dataFile)) +
                                   Words(" is held now by another program" + HolderWords(holder) +
                                         ": " + WaitWords(seconds)));
    }

    // What a copy of `source` over `target` would meet: the source shared for reading, the
    // target shared for `use` and replaceable, and room for the source's bytes beside it.
    platform::AccessAnswer CopyAnswer(const std::string& source, const std::string& target,
                                      platform::CopyUse use, std::string& failedName) {
        platform::AccessAnswer answer =
            platform::SharingAnswerOf(source, platform::CopyUse::ReadSource);
        failedName = source;
        if (answer.refusal != Refusal::None)
            return answer;
        const platform::FileOpen data = platform::OpenFile(source, Access::ReadOnly);
        const std::int64_t bytes =
            data.refusal == Refusal::None ? platform::LengthOf(data.file).bytes : 0;
        failedName = target;
        answer = platform::SharingAnswerOf(target, use);
        if (answer.refusal != Refusal::None)
            return answer;
        return platform::ReplaceAnswerOf(target, bytes);
    }

    AreaStore& store_;
    Rehearsal& rehearsal_;
    std::vector<HeldRun> held_;
    bool wholeFileTold_ = false;
};

}  // namespace

[[gnu::cold]] Rehearsal RehearseRun(AreaStore& store, const Text& commandTail,
                                    TextEncoding encoding, bool undo) {
    Rehearsal rehearsal;
    DryRunEffects effects(store, rehearsal);
    Console console = MakeConsole(0, 0);
    RunRequest request;
    request.configName = commandTail;
    request.undo = undo;
    try {
        PerformRun(console, store, request, encoding, rehearsal.prepared, rehearsal.completed,
                   effects);
    } catch (const RunStop& failure) {
        if (!failure.IsMessage() && effects.wouldCreateDataFile &&
            FailureLocation(failure.site) ==
                FailureLocation(AreaStoreSite(AreaStorePosition::OpenDataFile)) &&
            failure.refusal == Refusal::FileNotFound) {
            // The run creates it empty: no area, so the range check ends the run.
            rehearsal.missingDataFile = failure;
            try {
                CheckRange(rehearsal.prepared.config, 0, 0, platform::File(),
                           platform::HostPathOf(store.files.dataFile));
            } catch (const RunStop& message) {
                rehearsal.stop = message;
            }
        } else {
            rehearsal.stop = failure;
        }
    }
    CloseAreaFile(store);
    store.effects = &RealStoreEffects();
    return rehearsal;
}

[[gnu::cold]] std::vector<std::string> RehearsalLines(const Rehearsal& rehearsal,
                                                      const std::string& program,
                                                      TextEncoding encoding) {
    std::vector<std::string> lines;
    for (const Words& note : rehearsal.notes)
        lines.push_back(program + ": " + SayWords(note, encoding));
    if (rehearsal.missingDataFile) {
        // The dry run creates nothing; the run would create the file empty.
        std::string line = program + ": " + Describe(*rehearsal.missingDataFile, encoding) +
                           "; areaflag would create it empty";
        if (rehearsal.stop)
            line += " and end with \"" + rehearsal.stop->message + "\"";
        lines.push_back(line);
        return lines;
    }
    const std::optional<RunStop>& stop = rehearsal.stop;
    if (stop && !stop->IsMessage()) {
        lines.push_back(program + ": " + Describe(*stop, encoding) +
                        " (areaflag would end with \"" + FailureReportText(*stop) + "\")");
        if (!rehearsal.prepared.ready)
            return lines;
    } else if (stop && !rehearsal.prepared.ready) {
        // A check of the configuration: areaflag's own lines, as it would show them.
        lines.push_back(stop->message);
        if (!stop->words.empty())
            lines.push_back("areaflag: " + SayWords(stop->words, encoding));
    } else if (stop) {
        lines.push_back(program + ": " + SayWords(stop->words, encoding) +
                        " (areaflag would end with \"" + stop->message + "\")");
    }
    for (const Words& note : rehearsal.prepared.config.notes)
        lines.push_back("areaflag: note: " + SayWords(note, encoding));
    for (const Words& note : rehearsal.completed.backupNotes)
        lines.push_back("areaflag: note: " + SayWords(note, encoding));
    return lines;
}

}  // namespace areaflag
