#pragma once

#include <sys/stat.h>

#include <string>

namespace areaflag::platform::posix {

// The directory part of a host path, as the system would look things up in it: "." for
// a bare name, "/" for a name at the root.
inline std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The last component of a host path.
inline std::string LastComponentOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether the path names a directory (following symbolic links).
inline bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace areaflag::platform::posix
