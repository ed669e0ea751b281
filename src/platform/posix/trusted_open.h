#pragma once

#include <sys/types.h>

#include <string>

#include "platform/posix/linux_features.h"
#include "platform/refusal.h"

namespace areaflag::platform::posix {

// Opens a host path as every name of the program is opened: a symbolic link on the way,
// the last component included, is followed only when it belongs to the user who runs
// the program or to root. Anyone else's link is refused with EACCES before anything
// behind it is looked at, as the kernel's protected-symlinks rule does in shared
// directories, so that a user who may write a board's directory cannot send the program
// to a file of someone else's. Hard links are left to the system (fs.protected_hardlinks).
//
// `flags` and `mode` are those of open(2), without O_NOFOLLOW. Without a link on the
// way this is one system call; the careful walk, one component at a time, happens only
// when that call reports a link. Returns the descriptor, or -1 with errno set; when the
// walk refuses a link and `reason` is given, it names the link and its owner there.
int OpenThroughTrustedLinks(const std::string& path, int flags, mode_t mode = 0,
                            RefusalReason* reason = nullptr);

// The two ways that OpenThroughTrustedLinks takes, for a caller that keeps what an open
// learnt (flags as given, O_CLOEXEC included by the caller):
// - the whole path in one call that follows no link, OpenInOneCallWithoutLinks
//   (linux_features.h): -1 with errno ELOOP where a link is on the way, ENOSYS where the
//   system refuses the call (a kernel before 5.6, a seccomp filter, another system);
// - the careful walk, one component at a time, judging every link by its owner.
int OpenByCarefulWalk(const std::string& path, int flags, mode_t mode = 0,
                      RefusalReason* reason = nullptr);

}  // namespace areaflag::platform::posix
