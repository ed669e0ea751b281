#pragma once

#include <string>

#include "platform/files.h"

namespace areaflag::platform::posix {

// Opens `hostPath`, one of the host paths of `name`, as every name of the program is
// opened (no link followed unless it belongs to the runner or to root), and keeps in
// `name` what the open learnt for the next one: that the system refuses the one-call open
// without links, and then the directory that holds the file, walked to once and held.
// `flags` are those of open(2), without O_NOFOLLOW. Returns the descriptor, or -1 with
// errno set as the careful walk of the whole path would set it, and `reason` naming a
// link that the walk refused.
int OpenPreparedPath(FileName& name, const std::string& hostPath, int flags, RefusalReason& reason);

}  // namespace areaflag::platform::posix
