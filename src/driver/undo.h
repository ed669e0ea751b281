#pragma once

// The record of the last run, kept beside the backups, and the undo that reads it.

#include <cstdint>
#include <optional>
#include <vector>

#include "areastore/area_file.h"
#include "driver/run.h"
#include "driver/run_effects.h"
#include "messages/shown_text.h"
#include "platform/files.h"
#include "text/text.h"

// The record a run leaves of itself in MWORK, for an undo: what it changed (the range, the
// switch), which backup holds the file as it was before it, and whether it completed. A
// run that changes a record writes it before its first change, in the same step in which
// the backups take their new state, and marks it completed after its last; an undo writes
// its own in its place. A run that changes nothing leaves the record as it was, as it
// leaves the backups.
namespace areaflag {

struct RunRecord {
    bool undo = false;  // written by an undo of the run it names
    bool completed = false;
    std::int16_t FirstArea = 0;
    std::int16_t LastArea = 0;
    std::int16_t SwitchOn = 0;        // the switch of the run (of an undo: of the run undone)
    platform::FileIdentity dataFile;  // the data file the run changed
    Text backupName;                  // the backup the run made, its last component
    platform::FileIdentity backup;    // ... which file that was, and its length
    std::int64_t backupLength = -1;
    // Bit 4 of each area of the range as the backup holds it, FirstArea first: 0 or 1.
    std::vector<std::uint8_t> bits;
};

// The name the record is kept under, beside the backups.
Text RunRecordName(const BoardFiles& files);

// The record as the bytes of its file, and back; nothing for bytes that are no whole,
// undamaged record (each record carries a checksum of itself).
Text RunRecordText(const RunRecord& record);
std::optional<RunRecord> RunRecordOfText(const Text& text);

// Checks that the record's name holds nothing or a file plainly the board's
// (platform::TrustOfName); anything else stops the run with failure 75 at
// MainPosition::WriteRunRecord before the backup, naming the file and what it is.
void CheckRunRecordName(const BoardFiles& files);

// The record under its name, checked as above: nothing when there is none. A record that
// cannot be read is a failure at MainPosition::ReadRunRecord; one that is not a whole,
// undamaged record ends the run with a check message.
std::optional<RunRecord> ReadRunRecordOf(const BoardFiles& files);

// Writes the record over the old one through a temporary file, flushed and renamed, so
// that it is on the disk before the caller goes on; a refusal is a failure at
// MainPosition::WriteRunRecord.
void WriteRunRecord(const BoardFiles& files, const RunRecord& record, RunEffects& effects);

// The backup's identity and length as they stand under `name`, for the record; unknown
// (length -1) when it cannot be opened.
void NoteBackupOf(const Text& name, RunRecord& record);

// An undo of the last run: what each area of its range becomes, decided from the run's
// record, and the record the run or the undo leaves. An undo puts bit 4 back as the run's
// backup had it, only in the areas where the run changed it and where it still stands as
// the run left it, so that whatever anyone changed since stays.

// The undo's record, as it writes it before its first change and again when it completes:
// the range and the switch of the run it undoes, and the bits to put back.
struct UndoPlan {
    RunRecord record;
};

// Reads the last run's record (under the run lock, when the caller holds it) and checks it
// against the configuration and the data file in `prepared` and `store`, and, for the record
// of a run, against the backup it names, whose bits it must hold. Ends the run with the
// message "Nothing to undo!" when there is no record or the last undo has completed, and
// with "Cannot undo the last run!" when the record is of another data file or another
// range, or its backup is gone or is not the file it names; the words say which.
UndoPlan PlanUndo(AreaStore& store, const PreparedRun& prepared);

// What the loop writes and records, for a run or an undo (`undo` set).
class RunChanges {
  public:
    RunChanges(const RunConfig& config, std::optional<UndoPlan> undo)
        : config_(config), undo_(std::move(undo)) {}

    bool IsUndo() const { return undo_.has_value(); }

    // The bit 4 that `area` of the range gets, bit 4 being `bit4` as read: the switch for a
    // run; for an undo the bit as the run's backup had it where the run changed it and it
    // still stands as the run left it, else `bit4`.
    std::int16_t Bit4After(std::int32_t area, std::int16_t bit4) const;

    // Before the first change, once: the record written, for a run with the bit 4 of each
    // area of the range from `backupFlags` (the Flags byte of each record of the proven
    // backup, area 1 first), naming the backup that the store's files name now.
    void RecordBeforeFirstChange(AreaStore& store, const std::vector<unsigned char>& backupFlags,
                                 RunEffects& effects);

    // After the last area: the record marked completed, when anything was recorded, and
    // always for an undo, so that a second undo finds nothing left.
    void RecordCompleted(AreaStore& store, RunEffects& effects);

  private:
    const RunConfig& config_;
    std::optional<UndoPlan> undo_;
    RunRecord record_;
    bool recorded_ = false;
};

}  // namespace areaflag
