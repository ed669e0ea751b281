#include "areastore/area_file.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "areastore/area_sites.h"
#include "areastore/record_guard.h"
#include "failure/failure_table.h"

namespace areaflag {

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

// What a failure of the data file records: what was being done, on which file (its host
// path as the last open reached it), the record when there is one, and where the file's
// name came from.
FailureDetail About(Action action, const AreaStore& store, std::int16_t area = 0) {
    FailureDetail detail;
    detail.action = action;
    detail.name = store.files.dataFile.text();
    // The file that is open, where it stands now; else where its name leads.
    detail.hostPath = platform::HostPathOf(store.AreaFile);
    if (detail.hostPath.empty())
        detail.hostPath = platform::HostPathOf(store.files.dataFile);
    detail.area = area;
    detail.origin = store.files.origin;
    return detail;
}

// A refused open of the data file: what the open found, in its own words.
FailureDetail AboutOpen(Action action, const BoardFiles& files, platform::FileOpen& opened) {
    FailureDetail detail;
    detail.action = action;
    detail.name = files.dataFile.text();
    detail.hostPath = std::move(opened.hostPath);
    detail.reason = std::move(opened.reason);
    detail.origin = files.origin;
    return detail;
}

void RequireOpenFile(const AreaStore& store, AreaStorePosition position) {
    if (!store.AreaFile.IsOpen())
        RaiseFailure(FailureNumber::BadFileNumber, Site(position),
                     About(Action::UseUnopenedDataFile, store));
}

// A wait for another program's lease on the data file that a break key stopped: the run
// ends at this open, with no other access tried; `area` is the area of the loop it was
// for, 0 before the loop.
void RefuseWhenStopped(const BoardFiles& files, platform::FileOpen& opened, std::int16_t area) {
    if (opened.stoppedBy == nullptr)
        return;
    FailureDetail detail = AboutOpen(Action::StopWaitForLease, files, opened);
    detail.stoppedBy = opened.stoppedBy;
    detail.area = area;
    RaiseRefusal(opened.refusal, Site(AreaStorePosition::OpenDataFile), std::move(detail));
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
                         AboutOpen(Action::CreateDataFile, files, opened));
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
                 AboutOpen(Action::OpenDataFile, files, opened));
}

platform::File OpenReadOnly(BoardFiles& files, const platform::WaitWatch& watch) {
    platform::FileOpen opened = platform::OpenFile(files.dataFile, Access::ReadOnly, {}, watch);
    RefuseWhenStopped(files, opened, 0);
    if (opened.refusal != Refusal::None) {
        RaiseRefusal(opened.refusal, Site(AreaStorePosition::OpenDataFile),
                     AboutOpen(Action::OpenDataFile, files, opened));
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
        RaiseRefusal(length.refusal, Site(AreaStorePosition::TakeFileLength),
                     About(Action::MeasureDataFile, store));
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
        RaiseRefusal(read.refusal, Site(AreaStorePosition::ReadData),
                     About(Action::ReadArea, store, n));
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
        RaiseRefusal(read.refusal, Site(AreaStorePosition::ReadData),
                     About(Action::ReadArea, store, n));
    if (read.bytes < AreaRecordSize)
        RaiseFailure(FailureNumber::InputPastEnd, Site(AreaStorePosition::ReadData),
                     About(Action::ReadArea, store, n));
}

void WriteRecord(AreaStore& store, std::int16_t n) {
    if (n < 1)
        return;
    RequireOpenFile(store, AreaStorePosition::WriteWithoutFile);
    const platform::Transfer written = store.effects->WriteAt(
        store.AreaFile, RecordOffset(n), store.AreaBuffer.bytes.data(), AreaRecordSize);
    if (written.refusal != Refusal::None) {
        FailureDetail detail = About(Action::WriteArea, store, n);
        detail.reason = written.reason;
        RaiseRefusal(written.refusal, Site(AreaStorePosition::WriteData), std::move(detail));
    }
    if (written.bytes < AreaRecordSize)
        RaiseFailure(FailureNumber::DiskFull, Site(AreaStorePosition::WriteTaken),
                     About(Action::WriteArea, store, n));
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
        RaiseRefusal(flushed, Site(AreaStorePosition::FlushData),
                     About(Action::FlushDataFile, store));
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
