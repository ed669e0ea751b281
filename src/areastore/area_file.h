#pragma once

// The board's files under a base path, and the one open data file with its record buffer.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "areastore/area_record.h"
#include "areastore/store_effects.h"
#include "platform/files.h"
#include "platform/waits.h"
#include "text/text.h"

namespace areaflag {

// The fixed names that follow the base path.
constexpr char DataFileName[] = "\\MWORK\\FAREA.DAT";
constexpr char CopySourceName[] = "\\mwork\\farea.dat";
constexpr char BackupName[] = "\\mwork\\farea.001";

// The board's files under one base path, made once from it and held by value. The data
// file's name is prepared for the many opens of a run. The backup command names its source
// and its target in lower case, as it always has; the backup gets the target's name
// whoever makes the copy.
struct BoardFiles {
    platform::FileName dataFile;  // BasePath + DataFileName
    Text copySource;              // BasePath + CopySourceName
    Text backup;                  // BasePath + BackupName
    Words origin;                 // in words, where the base path came from; may be empty
};

// Each name is the base path and the fixed name joined as they stand, nothing inserted or
// removed between the two. Failure 15 at the data file's join when the base path is too
// long for them. `origin` goes with every failure of the files' names.
BoardFiles MakeBoardFiles(const Text& basePath, Words origin = {});

// The area store: the one record buffer and the one open data file of the run, which
// closes itself when the store goes, and the board's files under the base path in force.
// The batch driver makes the files from its BasePath whenever that changes; every open
// uses the data file's name held here. `backedUpFile` is the data file whose backup was
// proven, the one file the area loop may change; unknown until then.
//
// `runLock` is the run's own handle to the data file that holds the lock that keeps a
// second run off the board, `countedFile` the file the count opened; `backedUpHandle` keeps the
// file that was backed up open from its check to the end, so that no new file can be given its
// identity. Each area of the loop is locked for writing while it is read, changed and written,
// waited for up to `lockWaitSeconds`; `guarded` is the last such area, the file's length at its
// open and where the bytes other than zero of its write ended (0 for none, or not yet written),
// and the last area written before it that had such bytes, with where they ended. `waits`,
// when the run shows its waits for other programs, is told of each and lets a break key
// stop it. `effects` does what changes, locks or reads back the data file: the platform's
// calls, or a dry run's answers.
struct GuardedArea {
    std::int16_t area = 0;
    std::int64_t lengthAtOpen = -1;
    std::size_t writtenEnd = 0;
    std::int16_t dataArea = 0;
    std::size_t dataEnd = 0;
};
struct AreaStore {
    AreaRecord AreaBuffer{};
    platform::File AreaFile;
    BoardFiles files;
    platform::FileIdentity backedUpFile;
    platform::File runLock;
    platform::FileIdentity countedFile;
    platform::File backedUpHandle;
    int lockWaitSeconds = 30;
    std::int64_t lengthAtOpen = -1;
    GuardedArea guarded;
    std::unique_ptr<platform::WaitObserver> waits;
    StoreEffects* effects = &RealStoreEffects();
};

// How the data file is opened: as a run opens it for the count, for reading and writing,
// creating it empty when it does not exist, falling back to write-only, then read-only
// access; read-only, creating nothing, for a look that must change nothing; or as the area
// loop opens it, with the same fall-back but creating nothing, and only when it is still
// `backedUpFile` (another file there is failure 70), its records read whole (a record not
// wholly inside the file is failure 62, and nothing of it is written).
enum class AreaFileOpening { FallBackAndCreate, ReadOnly, BackedUpFile };

// Every operation either completes or raises a failure. The numbered ones do nothing at
// all for an area number below 1 and have no upper bound.

// Opens the data file as `opening` says; `area` is the area of the loop it is opened for (0
// for none). A lease that another program holds on the file is waited for, shown to
// `waits` and stoppable by a break key as a lock's wait is; stopped, the open fails with
// no other access tried.
void OpenAreaFile(AreaStore& store, AreaFileOpening opening = AreaFileOpening::FallBackAndCreate,
                  std::int16_t area = 0);

// Closes the data file; nothing when none is open.
void CloseAreaFile(AreaStore& store);

// The number of whole records in the open data file.
std::int32_t CountAreas(AreaStore& store);

// Record n into AreaBuffer; bytes behind the end of the file read as 0x00.
void ReadRecord(AreaStore& store, std::int16_t n);

// Record n into AreaBuffer when it lies wholly inside the file, else failure 62.
void ReadWholeRecord(AreaStore& store, std::int16_t n);

// AreaBuffer as record n, all 4096 bytes as they stand.
void WriteRecord(AreaStore& store, std::int16_t n);

// Brings the writes to the open data file onto the disk; a refusal is a failed write.
void FlushAreaFile(AreaStore& store);

void OpenAndReadRecord(AreaStore& store, std::int16_t n,
                       AreaFileOpening opening = AreaFileOpening::FallBackAndCreate);

// WriteRecord of an area of the loop, noted for its guard, then the close; with `flushFirst`
// (the loop's last area) the file is flushed before it is closed, so that a run that says it
// is complete is on the disk.
void WriteRecordAndClose(AreaStore& store, std::int16_t n, bool flushFirst = false);

// OpenAndReadRecord of an area of the loop (AreaFileOpening::BackedUpFile) that does not
// wait for a record another program holds: false then, with the file closed and nothing
// read, and the caller waits with OpenAndReadRecord.
bool TryOpenAndReadArea(AreaStore& store, std::int16_t n);
void LoadArea(AreaStore& store, std::int16_t n);
void StoreArea(AreaStore& store, std::int16_t n);

// Clears AreaBuffer and writes it as record n of the open data file; neither opens nor
// closes.
void ClearAndWriteRecord(AreaStore& store, std::int16_t n);

}  // namespace areaflag
