#include "driver/backup_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "areastore/area_record.h"
#include "platform/process.h"

namespace areaflag {

namespace {

using platform::Access;
using platform::Refusal;

// Large enough that the reads cost little beside the bytes they move, small enough that the
// two blocks stay in the processor's cache between the read and the comparison: 64 KiB
// compared a 128 MiB file as fast as 128 KiB and a seventh faster than 1 MiB, and each
// halving below it added a quarter; the two blocks are most of the run's own memory.
constexpr std::size_t CompareBlock = std::size_t{1} << 16;
static_assert(CompareBlock % AreaRecordSize == 0);

// The most areas a run reaches.
constexpr std::size_t MaxAreaCount = 32767;

}  // namespace

FileComparison CompareOpenFiles(const platform::File& first, const platform::File& second,
                                std::vector<unsigned char>* firstFlags) {
    FileComparison compared;
    // Both blocks in one piece of memory that goes back to the system with the check, so
    // that it does not stay with the run through the loop; refused, it is the run's
    // failure for lack of memory, as any other allocation's.
    const platform::MemoryBlock blocks(2 * CompareBlock);
    if (blocks.Bytes() == nullptr)
        throw std::bad_alloc();
    unsigned char* const firstBlock = blocks.Bytes();
    unsigned char* const secondBlock = blocks.Bytes() + CompareBlock;
    for (std::uint64_t offset = 0;; offset += CompareBlock) {
        const platform::Transfer fromFirst =
            platform::ReadAt(first, offset, firstBlock, CompareBlock);
        const platform::Transfer fromSecond =
            platform::ReadAt(second, offset, secondBlock, CompareBlock);
        if (fromFirst.refusal != Refusal::None || fromSecond.refusal != Refusal::None) {
            compared.secondRefused = fromFirst.refusal == Refusal::None;
            compared.refusal =
                fromFirst.refusal != Refusal::None ? fromFirst.refusal : fromSecond.refusal;
            return compared;
        }
        const std::size_t common = std::min(fromFirst.bytes, fromSecond.bytes);
        // The blocks hold whole records (a block is a multiple of a record's size).
        for (std::size_t record = 0; firstFlags != nullptr && record + AreaRecordSize <= common &&
                                     firstFlags->size() < MaxAreaCount;
             record += AreaRecordSize)
            firstFlags->push_back(firstBlock[record + FlagsOffset]);
        if (std::memcmp(firstBlock, secondBlock, common) != 0) {
            std::size_t at = 0;
            while (firstBlock[at] == secondBlock[at])
                ++at;
            compared.differsAt = offset + at;
            return compared;
        }
        if (fromFirst.bytes != fromSecond.bytes) {
            compared.lengthsDiffer = true;
            return compared;
        }
        // A block shorter than asked for is the end of both files.
        if (fromFirst.bytes < CompareBlock)
            break;
    }
    compared.equal = true;
    return compared;
}

BackupCheck CompareBackupWithDataFile(BoardFiles& files) {
    using Cause = BackupFailure::Cause;
    BackupCheck check;
    BackupFailure& problem = check.problem;
    platform::FileName backupName = platform::MakeFileName(files.backup);
    platform::FileOpen data = platform::OpenFile(files.dataFile, Access::ReadOnly);
    platform::FileOpen backup = platform::OpenFile(backupName, Access::ReadOnly);
    problem.dataFile =
        data.refusal == Refusal::None ? platform::HostPathOf(data.file) : data.hostPath;
    problem.backup = backup.refusal == Refusal::None ? platform::HostPathOf(backup.file)
                                                     : platform::HostPathForName(files.backup);
    if (data.refusal != Refusal::None) {
        problem.cause = Cause::DataFileUnreadable;
        problem.refusal = data.refusal;
        return check;
    }
    if (backup.refusal != Refusal::None) {
        problem.cause = Cause::BackupUnreadable;
        problem.refusal = backup.refusal;
        return check;
    }
    // The data file under a second name (a link) is no backup: it would change with it.
    if (backup.identity == data.identity) {
        problem.cause = Cause::SameFile;
        return check;
    }
    const FileComparison compared = CompareOpenFiles(data.file, backup.file, &check.flags);
    if (compared.refusal != Refusal::None) {
        problem.cause =
            compared.secondRefused ? Cause::BackupUnreadable : Cause::DataFileUnreadable;
        problem.refusal = compared.refusal;
        return check;
    }
    if (compared.lengthsDiffer) {
        problem.cause = Cause::Lengths;
        problem.dataBytes = platform::LengthOf(data.file).bytes;
        problem.backupBytes = platform::LengthOf(backup.file).bytes;
        return check;
    }
    if (!compared.equal) {
        problem.cause = Cause::Bytes;
        problem.differsAt = compared.differsAt;
        return check;
    }
    check.matches = true;
    check.dataFile = data.identity;
    check.dataFileHandle = std::move(data.file);
    check.backupHandle = std::move(backup.file);
    return check;
}

std::string BackupHostPath(const BoardFiles& files) {
    return platform::HostPathForName(files.backup);
}

}  // namespace areaflag
