#include "areastore/record_guard.h"

#include <algorithm>

#include "areastore/area_sites.h"
#include "failure/failure_table.h"
#include "platform/locks.h"

namespace areaflag {

namespace {

using platform::Refusal;

std::uint64_t RecordStart(std::int32_t n) {
    return static_cast<std::uint64_t>(n - 1) * AreaRecordSize;
}

// Where the bytes other than zero of `bytes` end: past the last one, 0 when all are zero.
std::size_t DataEnd(const unsigned char* bytes, std::size_t count) {
    while (count > 0 && bytes[count - 1] == 0)
        --count;
    return count;
}

// Whether the last byte other than zero that the loop wrote before the guarded area, and
// every byte after it in its record, read as zeros now: what a cut below it leaves once a
// later write has filled the gap. Nothing to tell without such a byte, or when the file
// cannot be read there.
bool WrittenDataTurnedToZeros(const AreaStore& store, const platform::File& file) {
    const GuardedArea& last = store.guarded;
    if (last.dataArea < 1 || last.dataArea >= last.area || last.dataEnd == 0)
        return false;
    AreaRecord record{};
    const std::size_t from = last.dataEnd - 1;
    const platform::Transfer read = store.effects->ReadBackAt(
        file, RecordStart(last.dataArea) + from, record.bytes.data(), AreaRecordSize - from);
    if (read.refusal != Refusal::None)
        return false;
    return DataEnd(record.bytes.data(), read.bytes) == 0;
}

// The area the cut fell into, below area `written`: the one that holds the first of the
// zeros that run up to it. The bytes before the cut may have been zeros too, so this is
// the lowest area the cut can have reached, never one above it.
std::int16_t FirstAreaCut(const AreaStore& store, const platform::File& file,
                          std::int16_t written) {
    AreaRecord record{};
    for (std::int16_t n = static_cast<std::int16_t>(written - 1); n >= 1; --n) {
        const platform::Transfer read =
            store.effects->ReadBackAt(file, RecordStart(n), record.bytes.data(), AreaRecordSize);
        if (read.refusal != Refusal::None || read.bytes < AreaRecordSize)
            return static_cast<std::int16_t>(n + 1);
        const std::size_t end = DataEnd(record.bytes.data(), AreaRecordSize);
        if (end > 0)
            return end == AreaRecordSize ? static_cast<std::int16_t>(n + 1) : n;
    }
    return 1;
}

// Raises failure 62 when the write of the guarded area filled a cut (see GuardAreaRecord),
// the file being `lengthNow` long; `nextArea` is the area about to be touched, 0 after the
// loop.
void RequireNothingMadeUp(const AreaStore& store, const platform::File& file,
                          std::int64_t lengthNow, std::int16_t nextArea) {
    const GuardedArea& last = store.guarded;
    const auto writtenEnd = static_cast<std::int64_t>(RecordStart(last.area + 1));
    if (last.area < 1 || lengthNow != writtenEnd || last.lengthAtOpen < writtenEnd)
        return;
    if (last.lengthAtOpen == writtenEnd && !WrittenDataTurnedToZeros(store, file))
        return;
    const std::string hostPath = platform::HostPathOf(file);
    const std::int32_t madeUpFirst = FirstAreaCut(store, file, last.area);
    RaiseFailure(
        FailureNumber::InputPastEnd, AreaStoreSite(AreaStorePosition::ReadData),
        "another program cut " + Shown(hostPath.empty() ? store.files.dataFile.text() : hostPath) +
            " short while area " + std::to_string(last.area) +
            " was written, and the write made it that long again: areas " +
            std::to_string(madeUpFirst) + " to " + std::to_string(last.area) +
            " may now hold bytes that were never there" +
            (nextArea > 0 ? "; nothing of area " + std::to_string(nextArea) + " was written"
                          : std::string()) +
            ": " + FailureNumberWords(FailureNumber::InputPastEnd));
}

}  // namespace

bool GuardAreaRecord(AreaStore& store, std::int16_t n, bool deferWhenHeld) {
    RequireNothingMadeUp(store, store.AreaFile, store.lengthAtOpen, n);
    const std::uint64_t offset = RecordStart(n);
    const platform::WaitWatch watch{store.waits.get(),
                                    {platform::WaitFor::Area, n, store.lockWaitSeconds}};
    const platform::LockOutcome locked = store.effects->LockForWriting(
        store.AreaFile, offset, AreaRecordSize, deferWhenHeld ? 0 : store.lockWaitSeconds, watch);
    if (deferWhenHeld && locked.refusal == Refusal::SharingViolation && store.lockWaitSeconds > 0)
        return false;
    if (locked.refusal != Refusal::None) {
        std::string hostPath = platform::HostPathOf(store.AreaFile);
        const Words file = Shown(hostPath.empty() ? store.files.dataFile.text() : hostPath);
        RaiseRefusal(locked.refusal, AreaStoreSite(AreaStorePosition::LockRecord),
                     locked.stoppedBy != nullptr
                         ? "stopped by " + std::string(locked.stoppedBy) +
                               " while waiting for area " + GroupedNumber(n) + " of " + file +
                               HolderWords(locked.holder) +
                               ": held by another program; nothing of that area was written"
                         : "cannot lock area " + std::to_string(n) + " of " + file +
                               HolderWords(locked.holder) + ": " + RefusedBecause(locked.refusal));
    }
    GuardedArea next{n, store.lengthAtOpen};
    const GuardedArea& last = store.guarded;
    next.dataArea = last.writtenEnd > 0 ? last.area : last.dataArea;
    next.dataEnd = last.writtenEnd > 0 ? last.writtenEnd : last.dataEnd;
    store.guarded = next;
    return true;
}

void NoteAreaWritten(AreaStore& store, std::int16_t n) {
    if (store.guarded.area == n)
        store.guarded.writtenEnd = DataEnd(store.AreaBuffer.bytes.data(), AreaRecordSize);
}

void CheckLastAreaWrite(AreaStore& store) {
    if (!store.backedUpHandle.IsOpen())
        return;
    const platform::FileLength length = platform::LengthOf(store.backedUpHandle);
    if (length.refusal == Refusal::None)
        RequireNothingMadeUp(store, store.backedUpHandle, length.bytes, 0);
}

}  // namespace areaflag
