#include "platform/posix/spawn_refusal.h"

#include "platform/posix/refusal_from_errno.h"

#include <sys/stat.h>

#include <cerrno>

namespace areaflag::platform {

namespace {

// The directory that holds `program`, as the system would look for it.
std::string DirectoryPart(const std::string& program) {
    const std::size_t slash = program.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return program.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

Refusal SpawnRefusal(const std::string& program, int err) {
    if (err == ENOENT) {
        return IsDirectory(DirectoryPart(program)) ? Refusal::FileNotFound : Refusal::PathNotFound;
    }
    // No room for another process or for its arguments: the interpreter did not fit.
    if (err == EAGAIN || err == E2BIG)
        return Refusal::InsufficientMemory;
    return posix::RefusalFromErrno(err);
}

}  // namespace areaflag::platform
