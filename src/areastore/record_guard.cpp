#include "areastore/record_guard.h"

#include <algorithm>

#include "areastore/area_sites.h"
#include "failure/failure_table.h"
#include "platform/locks.h"

namespace areaflag {

namespace {

using platform::Refusal;

bool IsAllZero(const AreaRecord& record) {
    return std::all_of(record.bytes.begin(), record.bytes.end(),
                       [](unsigned char b) { return b == 0; });
}

// After a write of area `guarded.area` into a file that another program had cut below it,
// the file is exactly that area's length. The
// records that the cut took and the write brought back as zeros are the all-zero ones
// right before the area; the area itself was written from what the cut took away.
void RequireNothingMadeUp(AreaStore& store, const platform::File& file, std::int64_t lengthNow,
                          std::int16_t nextArea) {
    const GuardedArea& last = store.guarded;
    const std::int64_t writtenEnd = static_cast<std::int64_t>(last.area) * AreaRecordSize;
    if (last.area < 1 || lengthNow != writtenEnd || last.lengthAtOpen < lengthNow)
        return;
    // The file ends with the area written: it is shorter than before only by a cut; when it
    // is as long as before (the area was its last record), only a hole right before the
    // area, which a write past the end leaves where the file system keeps holes, tells.
    const auto areaStart = static_cast<std::uint64_t>(writtenEnd) - AreaRecordSize;
    if (last.lengthAtOpen == lengthNow &&
        (last.area < 2 || !platform::HoleBetween(file, areaStart - AreaRecordSize, areaStart)))
        return;
    std::int16_t first = last.area;
    AreaRecord record{};
    while (first > 1) {
        const std::uint64_t offset = static_cast<std::uint64_t>(first - 2) * AreaRecordSize;
        const platform::Transfer read =
            platform::ReadAt(file, offset, record.bytes.data(), AreaRecordSize);
        if (read.refusal != Refusal::None || read.bytes < AreaRecordSize || !IsAllZero(record))
            break;
        --first;
    }
    FailureDetail detail;
    detail.action = Action::CheckWrittenArea;
    detail.name = store.files.dataFile.text();
    detail.hostPath = platform::HostPathOf(file);
    detail.area = nextArea;
    detail.madeUpFirst = first;
    detail.madeUpLast = last.area;
    RaiseFailure(FailureNumber::InputPastEnd, AreaStoreSite(AreaStorePosition::ReadData),
                 std::move(detail));
}

}  // namespace

bool GuardAreaRecord(AreaStore& store, std::int16_t n, bool deferWhenHeld) {
    RequireNothingMadeUp(store, store.AreaFile, store.lengthAtOpen, n);
    const std::uint64_t offset = (static_cast<std::uint64_t>(n) - 1) * AreaRecordSize;
    const platform::LockOutcome locked = platform::LockForWriting(
        store.AreaFile, offset, AreaRecordSize, deferWhenHeld ? 0 : store.lockWaitSeconds);
    if (deferWhenHeld && locked.refusal == Refusal::SharingViolation && store.lockWaitSeconds > 0)
        return false;
    if (locked.refusal != Refusal::None) {
        FailureDetail detail;
        detail.action = Action::LockArea;
        detail.name = store.files.dataFile.text();
        detail.hostPath = platform::HostPathOf(store.AreaFile);
        detail.area = n;
        detail.holder = locked.holder;
        RaiseRefusal(locked.refusal, AreaStoreSite(AreaStorePosition::LockRecord),
                     std::move(detail));
    }
    store.guarded = GuardedArea{n, store.lengthAtOpen};
    return true;
}

void CheckLastAreaWrite(AreaStore& store) {
    if (!store.backedUpHandle.IsOpen())
        return;
    const platform::FileLength length = platform::LengthOf(store.backedUpHandle);
    if (length.refusal == Refusal::None)
        RequireNothingMadeUp(store, store.backedUpHandle, length.bytes, store.guarded.area);
}

}  // namespace areaflag
