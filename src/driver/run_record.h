#pragma once

// The record a run leaves of itself in MWORK, for an undo: what it changed (the range, the
// switch), which backup holds the file as it was before it, and whether it completed. A
// run that changes a record writes it before its first change, in the same step in which
// the backups take their new state, and marks it completed after its last; an undo writes
// its own in its place. A run that changes nothing leaves the record as it was, as it
// leaves the backups.

#include <cstdint>
#include <optional>
#include <vector>

#include "areastore/board_files.h"
#include "driver/run_effects.h"
#include "platform/files.h"
#include "text/text.h"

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

}  // namespace areaflag
