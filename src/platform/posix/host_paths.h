#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/files.h"
#include "platform/posix/dos_names.h"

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

// A host path made absolute by the working directory ("./" and "." dropped).
std::string AbsoluteHostPath(const std::string& path);

// The setting that maps the drive a DOS name begins with ("C:" to AREAFLAG_DRIVE_C);
// empty for a name without a drive letter.
std::string DriveVariableOf(const std::string& name);

// Fills `result` for a name that the resolver could not follow to its end: the refusal,
// the host path as far as it was found (the directory as found, the rest as written),
// and the reason the resolver stopped: the unmapped drive, or the first component on the
// way that is missing or is no directory. `literal` is the name's exact host path.
void ExplainUnresolved(const std::string& name, const ResolvedName& literal,
                       const ResolvedName& resolved, FileOpen& result);

}  // namespace areaflag::platform::posix
