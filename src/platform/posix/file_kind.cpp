/*
 * Resolves a DOS-style name to its host path and sorts what lies there by its mode.
 */
#include "platform/file_kind.h"

#include <sys/stat.h>

#include "platform/posix/dos_names.h"

namespace areaflag::platform {

FileKind KindOfFile(const std::string& name) {
    const posix::ResolvedName resolved = posix::ResolveDosName(name);
    struct stat info {};
    // stat follows symbolic links: a link counts as its target, and a dangling one is Unknown,
    // like a missing name.
    if (resolved.refusal != Refusal::None || ::stat(resolved.hostPath.c_str(), &info) != 0)
        return FileKind::Unknown;
    if (S_ISDIR(info.st_mode))
        return FileKind::Directory;
    if (S_ISFIFO(info.st_mode))
        return FileKind::Fifo;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return FileKind::Device;
    if (S_ISSOCK(info.st_mode))
        return FileKind::Socket;
    return FileKind::Regular;
}

}  // namespace areaflag::platform
