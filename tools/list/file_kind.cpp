#include "file_kind.h"

#include "platform/file_kind.h"

namespace areaflag::list {

std::string NonRegularKind(const std::string& name) {
    switch (platform::KindOfFile(name)) {
        case platform::FileKind::Directory:
            return "is a directory";
        case platform::FileKind::Fifo:
            return "is a FIFO";
        case platform::FileKind::Device:
            return "is a device";
        case platform::FileKind::Socket:
            return "is a socket";
        case platform::FileKind::Regular:
        case platform::FileKind::Unknown:
            break;
    }
    return std::string();
}

}  // namespace areaflag::list
