#include "driver/undo.h"

#include <string>
#include <utility>

#include "areastore/area_record.h"
#include "failure/failure_table.h"
#include "messages/describe.h"
#include "platform/files.h"

namespace areaflag {

namespace {

using platform::Refusal;

const char NothingToUndo[] = "Nothing to undo!";
const char CannotUndo[] = "Cannot undo the last run!";

Text AreasText(std::int32_t first, std::int32_t last) {
    return "areas " + std::to_string(first) + " to " + std::to_string(last);
}

// The bits of the range as the backup holds them match the record's, read one Flags byte
// per area; else the words say what differs.
Text BackupMismatch(const platform::File& backup, const RunRecord& record) {
    for (std::size_t i = 0; i < record.bits.size(); ++i) {
        const std::int32_t area = record.FirstArea + static_cast<std::int32_t>(i);
        unsigned char flags = 0;
        const platform::Transfer read = platform::ReadAt(
            backup, static_cast<std::uint64_t>(area - 1) * AreaRecordSize + FlagsOffset, &flags, 1);
        if (read.refusal != Refusal::None)
            return Text("it cannot be read: ") + RefusalWords(read.refusal);
        if (read.bytes != 1)
            return "it ends before area " + std::to_string(area);
        if (((flags >> 4) & 1u) != record.bits[i])
            return "bit 4 of area " + std::to_string(area) + " is not as the run found it";
    }
    return {};
}

}  // namespace

UndoPlan PlanUndo(AreaStore& store, const PreparedRun& prepared, TextEncoding encoding) {
    const RunConfig& config = prepared.config;
    const Text dataFile = ShownCut(platform::HostPathOf(store.files.dataFile), encoding);
    std::optional<RunRecord> found = ReadRunRecordOf(store.files);
    if (!found) {
        EndWithMessage(
            NothingToUndo,
            "no run of areaflag has left its record of what it changed beside " + dataFile);
    }
    RunRecord& record = *found;
    const Text recordName =
        ShownCut(platform::HostPathForName(RunRecordName(store.files)), encoding);
    const Text lastRun = "the last run, " + AreasText(record.FirstArea, record.LastArea) +
                         " (bit 4 " + (record.SwitchOn != 0 ? "set" : "cleared") + ")";
    if (record.undo && record.completed) {
        EndWithMessage(NothingToUndo, lastRun + ", is undone already; to do it again, run " +
                                          "its configuration again");
    }
    const platform::FileOpen data =
        platform::OpenFile(store.files.dataFile, platform::Access::ReadOnly);
    if (data.identity.known && record.dataFile.known && !(data.identity == record.dataFile)) {
        EndWithMessage(CannotUndo, "the record " + recordName + " is of another file than " +
                                       dataFile + ", which was replaced since " + lastRun +
                                       "; nothing was changed");
    }
    if (config.FirstArea != record.FirstArea || config.LastArea != record.LastArea) {
        EndWithMessage(CannotUndo, "the configuration names " +
                                       AreasText(config.FirstArea, config.LastArea) + ", " +
                                       lastRun + "; nothing was changed");
    }
    if (!record.undo) {
        // The bits to put back are the backup's: the record's copy of them counts only while
        // the backup it names still holds them.
        const Text backupName =
            store.files.backup.substr(0, store.files.backup.find_last_of('\\') + 1) +
            record.backupName;
        const Text backup = ShownCut(platform::HostPathForName(backupName), encoding);
        const platform::FileOpen open = platform::OpenFile(backupName, platform::Access::ReadOnly);
        if (open.refusal == Refusal::FileNotFound || open.refusal == Refusal::PathNotFound)
            EndWithMessage(CannotUndo, "its backup " + backup + " is gone; nothing was changed");
        if (open.refusal != Refusal::None) {
            EndWithMessage(CannotUndo, "its backup " + backup + " cannot be opened: " +
                                           RefusalWords(open.refusal) + "; nothing was changed");
        }
        Text mismatch;
        const std::int64_t length = platform::LengthOf(open.file).bytes;
        if (open.identity.known && record.backup.known && !(open.identity == record.backup))
            mismatch = "another file stands under its name";
        else if (length != record.backupLength)
            mismatch = "it is " + GroupedNumber(length) + " bytes, the run's backup was " +
                       GroupedNumber(record.backupLength);
        else
            mismatch = BackupMismatch(open.file, record);
        if (!mismatch.empty()) {
            EndWithMessage(CannotUndo, backup + " is not the backup " + lastRun +
                                           " made: " + mismatch + "; nothing was changed");
        }
    }
    record.undo = true;
    record.completed = false;
    return UndoPlan{std::move(record)};
}

std::int16_t RunChanges::Bit4After(std::int32_t area, std::int16_t bit4) const {
    if (!undo_)
        return config_.SwitchOn;
    const RunRecord& record = undo_->record;
    const std::int16_t before = record.bits[static_cast<std::size_t>(area - record.FirstArea)];
    return before != record.SwitchOn && bit4 == record.SwitchOn ? before : bit4;
}

void RunChanges::RecordBeforeFirstChange(AreaStore& store,
                                         const std::vector<unsigned char>& backupFlags,
                                         RunEffects& effects) {
    if (recorded_)
        return;
    if (undo_) {
        record_ = undo_->record;
    } else {
        record_.FirstArea = config_.FirstArea;
        record_.LastArea = config_.LastArea;
        record_.SwitchOn = config_.SwitchOn;
        record_.bits.clear();
        for (std::int32_t area = config_.FirstArea; area <= config_.LastArea; ++area) {
            const auto at = static_cast<std::size_t>(area - 1);
            const unsigned char flags = at < backupFlags.size() ? backupFlags[at] : 0;
            record_.bits.push_back(static_cast<std::uint8_t>((flags >> 4) & 1u));
        }
    }
    record_.dataFile = store.backedUpFile;
    record_.backupName = store.files.backup.substr(store.files.backup.find_last_of('\\') + 1);
    NoteBackupOf(store.files.backup, record_);
    WriteRunRecord(store.files, record_, effects);
    recorded_ = true;
}

void RunChanges::RecordCompleted(AreaStore& store, RunEffects& effects) {
    if (!recorded_ && !undo_)
        return;
    if (!recorded_)
        record_ = undo_->record;
    record_.completed = true;
    WriteRunRecord(store.files, record_, effects);
}

}  // namespace areaflag
