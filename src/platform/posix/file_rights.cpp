// The owner and permission bits of a file the run made, given through its descriptor, and
// those of a proven backup, which are the old backup's.
#include "platform/posix/file_rights.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/files.h"
#include "platform/posix/dos_names.h"
#include "platform/posix/refusal_from_errno.h"

namespace areaflag::platform {

namespace posix {

namespace {

// The file system keeps nothing of the kind per file.
bool KeepsNone(int err) {
    return err == ENOSYS || err == EOPNOTSUPP;
}

}  // namespace

RightsChange ChangeRights(int fd, bool giveOwner, uid_t owner, gid_t group, bool giveMode,
                          mode_t mode) {
    RightsChange change;
    struct stat now {};
    if (::fstat(fd, &now) != 0) {
        change.err = errno;
        return change;
    }
    mode_t wanted = giveMode ? mode & 07777 : now.st_mode & 07777;
    if (giveOwner && (now.st_uid != owner || now.st_gid != group)) {
        if (::fchown(fd, owner, group) == 0) {
            // A change of owner may clear the set-id bits: the bits are looked at again.
            if (::fstat(fd, &now) != 0) {
                change.err = errno;
                return change;
            }
        } else if (KeepsNone(errno)) {
            change.ownerNotKept = true;
        } else if (errno == EPERM || errno == EINVAL) {
            // Not permitted, or an owner this system cannot name (EINVAL in a user
            // namespace that maps no such user).
            change.narrowed = true;
            wanted &= 0600;
        } else {
            change.err = errno;
            return change;
        }
    }
    if ((now.st_mode & 07777) != wanted && ::fchmod(fd, wanted) != 0) {
        if (KeepsNone(errno))
            change.modeNotKept = true;
        else
            change.err = errno;
    }
    return change;
}

}  // namespace posix

BackupRights GiveOldBackupRights(const File& backup, const std::string& oldBackup,
                                 const File& dataFile) {
    BackupRights rights;
    if (oldBackup.empty())
        return rights;  // the board's first backup keeps the bits its copy gave it
    const posix::ResolvedName old = posix::ResolveDosName(oldBackup);
    struct stat oldInfo {};
    if (old.refusal != Refusal::None || ::lstat(old.hostPath.c_str(), &oldInfo) != 0 ||
        !S_ISREG(oldInfo.st_mode))
        return rights;
    struct stat data {};
    struct stat now {};
    const int fd = static_cast<int>(backup.native());
    if (::fstat(static_cast<int>(dataFile.native()), &data) != 0 || ::fstat(fd, &now) != 0) {
        rights.refusal = posix::RefusalFromErrno(errno);
        return rights;
    }
    // The old backup's owner and group go to the new one where it was the board's (the data
    // file's owner's, or the runner's); its bits where it was that or root's. A file of
    // someone else's under the name sets nothing but a limit: the new bits are never wider.
    const uid_t runner = ::geteuid();
    const bool boardOwned = oldInfo.st_uid == data.st_uid || oldInfo.st_uid == runner;
    const bool trusted = boardOwned || oldInfo.st_uid == 0;
    const bool giveOwner = boardOwned && (runner == 0 || oldInfo.st_uid == now.st_uid);
    const mode_t mode = trusted ? oldInfo.st_mode & 0777 : now.st_mode & oldInfo.st_mode & 0777;
    const posix::RightsChange change =
        posix::ChangeRights(fd, giveOwner, oldInfo.st_uid, oldInfo.st_gid, true, mode);
    rights.refusal = change.err != 0 ? posix::RefusalFromErrno(change.err) : Refusal::None;
    rights.ownerNotKept = change.ownerNotKept;
    rights.modeNotKept = change.modeNotKept;
    rights.narrowed = change.narrowed;
    rights.owner = oldInfo.st_uid;
    rights.group = oldInfo.st_gid;
    rights.mode = change.narrowed ? mode & 0600 : mode;
    return rights;
}

}  // namespace areaflag::platform
