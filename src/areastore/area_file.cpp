#include "areastore/area_file.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "areastore/area_sites.h"
#include "areastore/record_guard.h"
#include "failure/failure_table.h"

namespace areaflag {

BoardFiles MakeBoardFiles(const Text& basePath, Words origin) {
    // The three names are equally long, so only the first join can fail.
    const FailureSite site = AreaStoreSite(AreaStorePosition::JoinDataFilePath);
    Words about = Words("cannot join line 1 with \\MWORK\\FAREA.DAT: ") +
                  FailureNumberWords(FailureNumber::TextTooLong);
    if (!origin.empty())
        about += " (" + origin + ")";
    BoardFiles files;
    files.dataFile = platform::MakeFileName(JoinText(basePath, DataFileName, site, about));
    files.copySource = JoinText(basePath, CopySourceName, site);
    files.backup = JoinText(basePath, BackupName, site);
    files.origin = std::move(origin);
    return files;
}

namespace {

using platform::Access;
using platform::Refusal;

FailureSite Site(AreaStorePosition position) {
    return AreaStoreSite(position);
}

// Record n starts at (n - 1) * 4096; computed in 64 bits so every positive n has its place.
std::uint64_t RecordOffset(std::int16_t n) {
    return (static_cast<std::uint64_t>(n) - 1) * AreaRecordSize;
}

// The data file in a failure's words: the file that is open, where it stands now; else
// where its name leads.
Words DataFileWords(const AreaStore& store) {
    std::string hostPath = platform::HostPathOf(store.AreaFile);
    if (hostPath.empty())
        hostPath = platform::HostPathOf(store.files.dataFile);
    return Shown(hostPath.empty() ? store.files.dataFile.text() : hostPath);
}

// The data file as a refused open reached it.
Words OpenedWords(const BoardFiles& files, const platform::FileOpen& opened) {
    return Shown(opened.hostPath.empty() ? files.dataFile.text() : opened.hostPath);
}

// Where the data file's name came from, after the failure's words.
Words OriginWords(const BoardFiles& files) {
    return files.origin.empty() ? Words() : " (" + files.origin + ")";
}

// "... of /srv/bbs/MWORK/FAREA.DAT: access denied (line 1 of ...)": a refusal on the data
// file, raised with what was being done on it and why.
[[noreturn]] void RaiseOnDataFile(Refusal refusal, AreaStorePosition position, Words doing,
                                  const AreaStore& store, const RefusalReason& reason,
                                  const char* after = "") {
    RaiseRefusal(refusal, Site(position),
                 std::move(doing) + DataFileWords(store) + after + ": " +
                     RefusedBecause(refusal, reason) + OriginWords(store.files));
}

void RequireOpenFile(const AreaStore& store, AreaStorePosition position) {
    if (!store.AreaFile.IsOpen())
        RaiseFailure(
            FailureNumber::BadFileNumber, Site(position),
            "a data file operation at location " + std::to_string(FailureLocation(Site(position))) +
                " found no file open: " + FailureNumberWords(FailureNumber::BadFileNumber) +
                OriginWords(store.files));
}

// A wait for another program's lease on the data file that a break key stopped: the run
// ends at this open, with no other access tried; `area` is the area of the loop it was
// for, 0 before the loop.
void RefuseWhenStopped(const BoardFiles& files, platform::FileOpen& opened, std::int16_t area) {
    if (opened.stoppedBy == nullptr)
        return;
    RaiseRefusal(
        opened.refusal, Site(AreaStorePosition::OpenDataFile),
        "stopped by " + std::string(opened.stoppedBy) + " while waiting for " +
            (area > 0 ? "area " + GroupedNumber(area) + " of " : std::string()) +
            OpenedWords(files, opened) +
            (area > 0 ? ": held by another program under a lease; nothing of that area was "
                        "written"
                      : ": held by another program under a lease; nothing was copied or "
                        "changed") +
            OriginWords(files));
}

// Opens the data file with the first access that the file system grants: read-write,
// creating a missing file empty when `create` says so, else write-only, else read-only.
// All refused: the failure for the last refusal. With a known `expected` identity only
// that file is taken: another one under the name is refused as a sharing violation. A
// lease that another program holds is waited for as `watch` says.
platform::FileOpen OpenWithFallBack(BoardFiles& files, StoreEffects& effects, bool create,
                                    const platform::FileIdentity& expected,
                                    const platform::WaitWatch& watch, std::int16_t area) {
    platform::FileName& name = files.dataFile;
    const auto open = [&](Access access) {
        platform::FileOpen opened = effects.OpenDataFile(name, access, expected, watch);
        RefuseWhenStopped(files, opened, area);
        return opened;
    };
    platform::FileOpen opened = open(Access::ReadWrite);
    if (create && opened.refusal == Refusal::FileNotFound) {
        const Refusal created = effects.CreateEmptyFile(name.text());
        if (created != Refusal::None) {
            RaiseRefusal(created, Site(AreaStorePosition::CreateDataFile),
                         "cannot create " + OpenedWords(files, opened) + ": " +
                             RefusedBecause(created, opened.reason) + OriginWords(files));
        }
        opened = open(Access::ReadWrite);
    }
    if (opened.refusal == Refusal::None)
        return opened;
    opened = open(Access::WriteOnly);
    if (opened.refusal == Refusal::None)
        return opened;
    opened = open(Access::ReadOnly);
    if (opened.refusal == Refusal::None)
        return opened;
    RaiseRefusal(opened.refusal, Site(AreaStorePosition::OpenDataFile),
                 "cannot open " + OpenedWords(files, opened) + ": " +
                     RefusedBecause(opened.refusal, opened.reason) + OriginWords(files));
}

platform::File OpenReadOnly(BoardFiles& files, const platform::WaitWatch& watch) {
    platform::FileOpen opened = platform::OpenFile(files.dataFile, Access::ReadOnly, {}, watch);
    RefuseWhenStopped(files, opened, 0);
    if (opened.refusal != Refusal::None) {
        RaiseRefusal(opened.refusal, Site(AreaStorePosition::OpenDataFile),
                     "cannot open " + OpenedWords(files, opened) + ": " +
                         RefusedBecause(opened.refusal, opened.reason) + OriginWords(files));
    }
    return std::move(opened.file);
}

}  // namespace

void OpenAreaFile(AreaStore& store, AreaFileOpening opening, std::int16_t area) {
    // The store holds one data file; a second open without a close replaces the first.
    CloseAreaFile(store);
    const platform::WaitWatch watch{store.waits.get(), {platform::WaitFor::Lease, area, 0}};
    switch (opening) {
        case AreaFileOpening::FallBackAndCreate: {
            platform::FileOpen opened =
                OpenWithFallBack(store.files, *store.effects, true, {}, watch, area);
            store.AreaFile = std::move(opened.file);
            store.countedFile = opened.identity;
            return;
        }
        case AreaFileOpening::ReadOnly:
            store.AreaFile = OpenReadOnly(store.files, watch);
            return;
        case AreaFileOpening::BackedUpFile: {
            platform::FileOpen opened = OpenWithFallBack(store.files, *store.effects, false,
                                                         store.backedUpFile, watch, area);
            store.AreaFile = std::move(opened.file);
            store.lengthAtOpen = opened.length;
            return;
        }
    }
}

void CloseAreaFile(AreaStore& store) {
    store.AreaFile.Close();
}

std::int32_t CountAreas(AreaStore& store) {
    RequireOpenFile(store, AreaStorePosition::CountWithoutFile);
    const platform::FileLength length = platform::LengthOf(store.AreaFile);
    if (length.refusal != Refusal::None) {
        RaiseOnDataFile(length.refusal, AreaStorePosition::TakeFileLength,
                        "cannot take the length of ", store, {});
    }
    const std::int64_t records = length.bytes / static_cast<std::int64_t>(AreaRecordSize);
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(records, std::numeric_limits<std::int32_t>::max()));
}

void ReadRecord(AreaStore& store, std::int16_t n) {
    if (n < 1)
        return;
    RequireOpenFile(store, AreaStorePosition::ReadWithoutFile);
    unsigned char* buffer = store.AreaBuffer.bytes.data();
    const platform::Transfer read =
        platform::ReadAt(store.AreaFile, RecordOffset(n), buffer, AreaRecordSize);
    if (read.refusal != Refusal::None)
        RaiseOnDataFile(read.refusal, AreaStorePosition::ReadData,
                        "cannot read area " + std::to_string(n) + " of ", store, {});
    // A record that lies partly or wholly behind the end of the file reads as NULs there.
    std::fill(buffer + std::min(read.bytes, AreaRecordSize), buffer + AreaRecordSize,
              static_cast<unsigned char>(0));
}

void ReadWholeRecord(AreaStore& store, std::int16_t n) {
    if (n < 1)
        return;
    RequireOpenFile(store, AreaStorePosition::ReadWithoutFile);
    const platform::Transfer read = platform::ReadAt(store.AreaFile, RecordOffset(n),
                                                     store.AreaBuffer.bytes.data(), AreaRecordSize);
    if (read.refusal != Refusal::None)
        RaiseOnDataFile(read.refusal, AreaStorePosition::ReadData,
                        "cannot read area " + std::to_string(n) + " of ", store, {});
    if (read.bytes < AreaRecordSize)
        RaiseFailure(FailureNumber::InputPastEnd, Site(AreaStorePosition::ReadData),
                     "cannot read area " + std::to_string(n) + " of " + DataFileWords(store) +
                         ": " + FailureNumberWords(FailureNumber::InputPastEnd) +
                         OriginWords(store.files));
}

void WriteRecord(AreaStore& store, std::int16_t n) {
    if (n < 1)
        return;
    RequireOpenFile(store, AreaStorePosition::WriteWithoutFile);
    const platform::Transfer written = store.effects->WriteAt(
        store.AreaFile, RecordOffset(n), store.AreaBuffer.bytes.data(), AreaRecordSize);
    if (written.refusal != Refusal::None) {
        RaiseOnDataFile(written.refusal, AreaStorePosition::WriteData,
                        "cannot write area " + std::to_string(n) + " of ", store, written.reason);
    }
    if (written.bytes < AreaRecordSize)
        RaiseFailure(FailureNumber::DiskFull, Site(AreaStorePosition::WriteTaken),
                     "cannot write area " + std::to_string(n) + " of " + DataFileWords(store) +
                         ": " + FailureNumberWords(FailureNumber::DiskFull) +
                         OriginWords(store.files));
}

void OpenAndReadRecord(AreaStore& store, std::int16_t n, AreaFileOpening opening) {
    if (n < 1)
        return;
    OpenAreaFile(store, opening, opening == AreaFileOpening::BackedUpFile ? n : 0);
    if (opening == AreaFileOpening::BackedUpFile) {
        GuardAreaRecord(store, n);
        ReadWholeRecord(store, n);
    } else
        ReadRecord(store, n);
}

bool TryOpenAndReadArea(AreaStore& store, std::int16_t n) {
    if (n < 1)
        return true;
    OpenAreaFile(store, AreaFileOpening::BackedUpFile, n);
    if (!GuardAreaRecord(store, n, true)) {
        CloseAreaFile(store);
        return false;
    }
    ReadWholeRecord(store, n);
    return true;
}

void FlushAreaFile(AreaStore& store) {
    RequireOpenFile(store, AreaStorePosition::WriteWithoutFile);
    const Refusal flushed = store.effects->FlushToDisk(store.AreaFile);
    if (flushed != Refusal::None)
        RaiseOnDataFile(flushed, AreaStorePosition::FlushData, "cannot bring the run's writes to ",
                        store, {}, " onto the disk");
}

void WriteRecordAndClose(AreaStore& store, std::int16_t n, bool flushFirst) {
    if (n < 1)
        return;
    WriteRecord(store, n);
    NoteAreaWritten(store, n);
    if (flushFirst)
        FlushAreaFile(store);
    CloseAreaFile(store);
}

void LoadArea(AreaStore& store, std::int16_t n) {
    if (n < 1)
        return;
    OpenAreaFile(store);
    ReadRecord(store, n);
    CloseAreaFile(store);
}

void StoreArea(AreaStore& store, std::int16_t n) {
    if (n < 1)
        return;
    OpenAreaFile(store);
    WriteRecord(store, n);
    CloseAreaFile(store);
}

void ClearAndWriteRecord(AreaStore& store, std::int16_t n) {
    if (n < 1)
        return;
    ClearRecord(store.AreaBuffer);
    WriteRecord(store, n);
}

}  // namespace areaflag
