#include "file_kind.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>

#include "platform/posix/dos_names.h"
#endif

namespace areaflag::list {

std::string NonRegularKind(const std::string& name) {
#ifdef _WIN32
    const DWORD attributes = ::GetFileAttributesA(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return "is a directory";
    return std::string();
#else
    // The name is found the way the open found it, then only looked at, never opened.
    const platform::posix::ResolvedName resolved = platform::posix::ResolveDosName(name);
    struct stat info {};
    if (resolved.refusal != platform::Refusal::None ||
        ::stat(resolved.hostPath.c_str(), &info) != 0)
        return std::string();
    if (S_ISDIR(info.st_mode))
        return "is a directory";
    if (S_ISFIFO(info.st_mode))
        return "is a FIFO";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return "is a device";
    if (S_ISSOCK(info.st_mode))
        return "is a socket";
    return std::string();
#endif
}

}  // namespace areaflag::list
