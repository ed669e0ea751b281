#include "platform/posix/spawn_refusal.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/posix/host_paths.h"
#include "platform/posix/refusal_from_errno.h"

namespace areaflag::platform {

namespace {

// The first directory on the way to `path` that is missing or no directory; empty when
// every one is there.
RefusalReason BlockedDirectoryOf(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string directory = path.substr(0, slash);
        struct stat info {};
        if (::stat(directory.c_str(), &info) != 0)
            return {ReasonKind::MissingDirectory, directory, 0};
        if (!S_ISDIR(info.st_mode))
            return {ReasonKind::NotADirectory, directory, 0};
    }
    return {};
}

}  // namespace

SpawnRefused SpawnRefusal(const std::string& program, int err) {
    SpawnRefused refused;
    refused.hostPath = posix::AbsoluteHostPath(program);
    if (err == ENOENT || err == ENOTDIR) {
        refused.reason = BlockedDirectoryOf(refused.hostPath);
        refused.refusal =
            refused.reason.kind == ReasonKind::None ? Refusal::FileNotFound : Refusal::PathNotFound;
        return refused;
    }
    // No room for another process or for its arguments: the interpreter did not fit.
    if (err == EAGAIN || err == E2BIG) {
        refused.refusal = Refusal::InsufficientMemory;
        return refused;
    }
    refused.refusal = posix::RefusalFromErrno(err);
    struct stat info {};
    if (refused.refusal == Refusal::AccessDenied && ::stat(program.c_str(), &info) == 0 &&
        S_ISDIR(info.st_mode))
        refused.reason.kind = ReasonKind::Directory;
    return refused;
}

}  // namespace areaflag::platform
