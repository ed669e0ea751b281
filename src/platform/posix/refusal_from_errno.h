#pragma once

#include "platform/refusal.h"

namespace areaflag::platform::posix {

// Sorts a POSIX error number into the kinds of refusal the rest of the program knows.
// ENOENT is always FileNotFound here: whether a directory on the way is missing instead
// is known only to the caller, which looks before it asks the system.
Refusal RefusalFromErrno(int err);

}  // namespace areaflag::platform::posix
