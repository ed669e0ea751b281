#include "platform/posix/spawn_refusal.h"

#include <cerrno>

#include "platform/posix/host_paths.h"
#include "platform/posix/refusal_from_errno.h"

namespace areaflag::platform {

Refusal SpawnRefusal(const std::string& program, int err) {
    if (err == ENOENT) {
        // The interpreter is missing where its directory is there; else a directory is.
        return posix::IsDirectory(posix::DirectoryOf(program)) ? Refusal::FileNotFound
                                                               : Refusal::PathNotFound;
    }
    // No room for another process or for its arguments: the interpreter did not fit.
    if (err == EAGAIN || err == E2BIG)
        return Refusal::InsufficientMemory;
    return posix::RefusalFromErrno(err);
}

}  // namespace areaflag::platform
