#include "driver/backup_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "areastore/area_record.h"
#include "failure/failure_table.h"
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

std::string DataFileUnreadableWords(Refusal refusal) {
    return std::string("FAREA.DAT cannot be read to check the copy: ") + RefusalWords(refusal);
}

std::string BackupUnreadableWords(Refusal refusal) {
    return std::string("FAREA.001 cannot be read after the copy: ") + RefusalWords(refusal);
}

BackupCheck CompareBackupWithDataFile(BoardFiles& files) {
    BackupCheck check;
    platform::FileName backupName = platform::MakeFileName(files.backup);
    platform::FileOpen data = platform::OpenFile(files.dataFile, Access::ReadOnly);
    platform::FileOpen backup = platform::OpenFile(backupName, Access::ReadOnly);
    check.dataFilePath =
        data.refusal == Refusal::None ? platform::HostPathOf(data.file) : data.hostPath;
    check.backupPath = backup.refusal == Refusal::None ? platform::HostPathOf(backup.file)
                                                       : platform::HostPathForName(files.backup);
    if (data.refusal != Refusal::None) {
        check.mismatch = DataFileUnreadableWords(data.refusal);
        return check;
    }
    if (backup.refusal != Refusal::None) {
        check.mismatch = BackupUnreadableWords(backup.refusal);
        return check;
    }
    // The data file under a second name (a link) is no backup: it would change with it.
    if (backup.identity == data.identity) {
        check.mismatch = "FAREA.001 is FAREA.DAT itself under a second name, no copy";
        return check;
    }
    const FileComparison compared = CompareOpenFiles(data.file, backup.file, &check.flags);
    if (compared.refusal != Refusal::None) {
        check.mismatch = compared.secondRefused ? BackupUnreadableWords(compared.refusal)
                                                : DataFileUnreadableWords(compared.refusal);
        return check;
    }
    if (compared.lengthsDiffer) {
        const platform::FileLength dataBytes = platform::LengthOf(data.file);
        const platform::FileLength backupBytes = platform::LengthOf(backup.file);
        check.mismatch = "FAREA.001 is " + GroupedNumber(backupBytes.bytes) + " bytes, FAREA.DAT " +
                         GroupedNumber(dataBytes.bytes);
        return check;
    }
    if (!compared.equal) {
        check.mismatch = "the files differ from byte " +
                         GroupedNumber(static_cast<std::int64_t>(compared.differsAt)) + " on";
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

bool SameBytes(const Text& first, const Text& second) {
    const platform::FileOpen one = platform::OpenFile(first, platform::Access::ReadOnly);
    const platform::FileOpen other = platform::OpenFile(second, platform::Access::ReadOnly);
    return one.refusal == Refusal::None && other.refusal == Refusal::None &&
           CompareOpenFiles(one.file, other.file).equal;
}

}  // namespace areaflag
