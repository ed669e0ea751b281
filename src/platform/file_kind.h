#pragma once

#include <string>

namespace areaflag::platform {

// What stands under a name: a regular file, or one of the things OpenFile refuses as
// AccessDenied. Unknown when the name cannot be found or looked at.
enum class FileKind { Unknown, Regular, Directory, Fifo, Device, Socket };

// The kind of what the name reaches, the name found the way OpenFile finds it (on POSIX
// through the DOS-name resolver, on Windows as it stands); it is only looked at, never
// opened.
FileKind KindOfFile(const std::string& name);

}  // namespace areaflag::platform
