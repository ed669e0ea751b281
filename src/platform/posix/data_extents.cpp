// The next data of a file, through lseek's SEEK_DATA.
#include "platform/data_extents.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace areaflag::platform {

std::uint64_t NextDataAt(const File& file, std::uint64_t offset) {
    if (!file.IsOpen() || offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
        return offset;
    const int fd = static_cast<int>(file.native());
    // Only the descriptor's own offset moves, which the positioned reads do not use.
    const off_t data = ::lseek(fd, static_cast<off_t>(offset), SEEK_DATA);
    if (data >= 0)
        return static_cast<std::uint64_t>(data) > offset ? static_cast<std::uint64_t>(data)
                                                         : offset;
    if (errno != ENXIO)
        return offset;  // no SEEK_DATA here: everything is data
    // ENXIO: no data from `offset` to the end (or `offset` is at or past the end).
    struct stat info {};
    if (::fstat(fd, &info) != 0 || static_cast<std::uint64_t>(info.st_size) < offset)
        return offset;
    return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace areaflag::platform
