#pragma once

// An undo of the last run: what each area of its range becomes, decided from the run's
// record, and the record the run or the undo leaves. An undo puts bit 4 back as the run's
// backup had it, only in the areas where the run changed it and where it still stands as
// the run left it, so that whatever anyone changed since stays.

#include <cstdint>
#include <optional>
#include <vector>

#include "areastore/area_file.h"
#include "driver/run.h"
#include "driver/run_record.h"
#include "messages/shown_text.h"

namespace areaflag {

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
UndoPlan PlanUndo(AreaStore& store, const PreparedRun& prepared, TextEncoding encoding);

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
