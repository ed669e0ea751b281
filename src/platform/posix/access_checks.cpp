// What the runner may do, asked of the kernel for the effective user and groups, as the
// operations themselves would be judged; a read-only file system answers EROFS.
#include "platform/access_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/dos_names.h"
#include "platform/posix/host_paths.h"
#include "platform/posix/refusal_from_errno.h"
#include "platform/posix/spawn_refusal.h"

namespace areaflag::platform {

namespace {

Refusal AccessRefusal(const std::string& hostPath, int mode) {
    if (::faccessat(AT_FDCWD, hostPath.c_str(), mode, AT_EACCESS) == 0)
        return Refusal::None;
    return posix::RefusalFromErrno(errno);
}

}  // namespace

Refusal WriteRefusalOf(const std::string& name) {
    const posix::ResolvedName resolved = posix::ResolveDosName(name);
    if (resolved.refusal != Refusal::None)
        return resolved.refusal;
    return AccessRefusal(resolved.hostPath, W_OK);
}

Refusal ReplaceRefusalOf(const std::string& name) {
    const posix::ResolvedName resolved = posix::ResolveDosName(name);
    if (resolved.refusal != Refusal::None && resolved.refusal != Refusal::FileNotFound)
        return resolved.refusal;
    return AccessRefusal(posix::DirectoryOf(resolved.hostPath), W_OK | X_OK);
}

Refusal StartRefusalOf(const std::string& program) {
    struct stat info {};
    if (::stat(program.c_str(), &info) != 0)
        return SpawnRefusal(program, errno);
    // Only a regular file can be run; the system refuses anything else as access denied.
    if (!S_ISREG(info.st_mode))
        return Refusal::AccessDenied;
    return AccessRefusal(program, X_OK);
}

}  // namespace areaflag::platform
