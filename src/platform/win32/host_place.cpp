#include "platform/host_place.h"

#include "platform/win32/file_names.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

}  // namespace

HostPlace PlaceOfName(const std::string& name) {
    HostPlace place;
    if (IsBadFileName(name))
        return place;
    char full[MAX_PATH * 4];
    const DWORD length =
        ::GetFullPathNameA(NameWithoutQuotes(name).c_str(), sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full)
        return place;
    place.hostPath.assign(full, length);
    // The directories on the way, from the top down: the first that is missing, or is a
    // file, blocks the name. The drive or share at the start is taken as there.
    const std::string& path = place.hostPath;
    std::size_t at = path.find_first_of("\\/", path.rfind(':') == 1 ? 3 : 2);
    while (at != std::string::npos) {
        const std::string directory = path.substr(0, at);
        const DWORD attributes = ::GetFileAttributesA(directory.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            place.blockedAt = directory;
            place.blockedByFile = attributes != INVALID_FILE_ATTRIBUTES;
            return place;
        }
        at = path.find_first_of("\\/", at + 1);
        while (at != std::string::npos && at + 1 < path.size() && IsSeparator(path[at + 1]))
            ++at;
    }
    return place;
}

}  // namespace areaflag::platform
