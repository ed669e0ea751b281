// The next data of a file on Windows: every byte is taken as data, which is always true
// to what a read returns; a sparse file is compared byte for byte.
#include "platform/data_extents.h"

namespace areaflag::platform {

std::uint64_t NextDataAt(const File&, std::uint64_t offset) {
    return offset;
}

}  // namespace areaflag::platform
