#pragma once

#include <sys/types.h>

namespace areaflag::platform::posix {

// What giving an open file an owner and permission bits achieved. A change that would
// change nothing is not asked for. A file system that keeps one owner and one set of bits
// for all its files (vfat, exFAT, a CIFS mount without Unix extensions) answers ENOSYS or
// EOPNOTSUPP: the file keeps what that file system gives it, and the change is marked as
// not kept. An owner refused for want of rights leaves the file its maker's, with the bits
// narrowed to the owner's own (`narrowed`), so that no one else reads it through a group
// or a mode meant for another owner. Any other refusal is `err`, and nothing after it is
// tried.
struct RightsChange {
    int err = 0;
    bool ownerNotKept = false;
    bool modeNotKept = false;
    bool narrowed = false;
};

// The file's owner and group (when `giveOwner`) and then its permission bits (when
// `giveMode`), through the descriptor alone.
RightsChange ChangeRights(int fd, bool giveOwner, uid_t owner, gid_t group, bool giveMode,
                          mode_t mode);

}  // namespace areaflag::platform::posix
