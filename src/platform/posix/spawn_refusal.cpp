#include "platform/posix/spawn_refusal.h"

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

// Error numbers to kinds of refusal, as for every other operation of the platform.
Refusal FromErrno(int err) {
    switch (err) {
        case ENOENT:
            return Refusal::FileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return Refusal::PathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
            return Refusal::AccessDenied;
        case EROFS:
            return Refusal::WriteProtected;
        case ETXTBSY:
        case EBUSY:
            return Refusal::SharingViolation;
        case EMFILE:
        case ENFILE:
            return Refusal::TooManyOpenFiles;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return Refusal::DiskFull;
        case EIO:
            return Refusal::ReadWriteFault;
        case ENXIO:
        case ENODEV:
            return Refusal::DriveInvalid;
        case ENOMEM:
        case E2BIG:
        case EAGAIN:
            return Refusal::InsufficientMemory;
        default:
            return Refusal::Other;
    }
}

}  // namespace

Refusal SpawnRefusal(const std::string& program, int err) {
    if (err == ENOENT) {
        return IsDirectory(DirectoryPart(program)) ? Refusal::FileNotFound : Refusal::PathNotFound;
    }
    return FromErrno(err);
}

}  // namespace areaflag::platform
