#include "driver/backup_check.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace areaflag {

namespace {

using platform::Access;
using platform::Refusal;

// Large enough that the reads cost little beside the bytes they move, small enough that the
// two blocks stay in the processor's cache between the read and the comparison (128 KiB
// compared a 128 MiB file a fifth faster than 1 MiB did).
constexpr std::size_t CompareBlock = std::size_t{1} << 17;

}  // namespace

BackupCheck CompareBackupWithDataFile(BoardFiles& files) {
    BackupCheck check;
    const platform::FileOpen data = platform::OpenFile(files.dataFile, Access::ReadOnly);
    const platform::FileOpen backup = platform::OpenFile(files.backup, Access::ReadOnly);
    if (data.refusal != Refusal::None || backup.refusal != Refusal::None)
        return check;
    // The data file under a second name (a link) is no backup: it would change with it.
    if (backup.identity == data.identity)
        return check;
    std::vector<unsigned char> dataBlock(CompareBlock);
    std::vector<unsigned char> backupBlock(CompareBlock);
    for (std::uint64_t offset = 0;; offset += CompareBlock) {
        const platform::Transfer fromData =
            platform::ReadAt(data.file, offset, dataBlock.data(), CompareBlock);
        const platform::Transfer fromBackup =
            platform::ReadAt(backup.file, offset, backupBlock.data(), CompareBlock);
        if (fromData.refusal != Refusal::None || fromBackup.refusal != Refusal::None ||
            fromData.bytes != fromBackup.bytes ||
            std::memcmp(dataBlock.data(), backupBlock.data(), fromData.bytes) != 0)
            return check;
        // A block shorter than asked for is the end of both files.
        if (fromData.bytes < CompareBlock)
            break;
    }
    check.matches = true;
    check.dataFile = data.identity;
    return check;
}

}  // namespace areaflag
