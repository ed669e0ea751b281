/*
 * Maps an error number to a Refusal by its argument alone, never reading errno, so a saved code or
 * the result of posix_spawn serves too.
 */
#include "platform/posix/refusal_from_errno.h"

#include <cerrno>

namespace areaflag::platform::posix {

Refusal RefusalFromErrno(int err) {
    switch (err) {
        case 0:
            return Refusal::None;
        case ENOENT:
            return Refusal::FileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        // An open with O_NOFOLLOW that meets a link at the last name also gives ELOOP, not just a
        // loop of links.
        case ELOOP:
            return Refusal::PathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
        // A handle used against its access mode (a read on a write-only file).
        case EBADF:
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
        // With SIGXFSZ ignored, a write past the file-size limit ends here, although the disk may
        // have room.
        case EFBIG:
            return Refusal::DiskFull;
        case EIO:
            return Refusal::ReadWriteFault;
        case ENXIO:
        case ENODEV:
            return Refusal::DriveInvalid;
        case ENOMEM:
            return Refusal::InsufficientMemory;
        default:
            return Refusal::Other;
    }
}

}  // namespace areaflag::platform::posix
