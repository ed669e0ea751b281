#pragma once

#include <string>

namespace areaflag::platform {

// Where a name the program uses stands on the host, for telling a person about it: found
// the way OpenFile finds it (on POSIX through the DOS-name resolver, on Windows as it
// stands), only looked at, never opened.
struct HostPlace {
    std::string hostPath;  // absolute; empty when the name stands for no host path at all
    // When a directory on the way to it is missing, or is no directory: the first such.
    std::string blockedAt;
    bool blockedByFile = false;  // blockedAt exists, but is no directory
    // When the name begins with a drive that maps to no directory: the setting that would
    // map it (AREAFLAG_DRIVE_C on POSIX); empty where drives are the system's own.
    std::string unmappedDrive;
};

HostPlace PlaceOfName(const std::string& name);

}  // namespace areaflag::platform
