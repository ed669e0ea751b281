#pragma once

#include "platform/refusal.h"

namespace areaflag::platform {

// The kind of refusal for a system error code (GetLastError). The low codes are the
// DOS error codes and keep their DOS meaning; a code that has no place of its own is
// access denied, as any code beyond the standard list is.
Refusal RefusalOfSystemError(unsigned long code);

// RefusalOfSystemError of GetLastError().
Refusal LastRefusal();

}  // namespace areaflag::platform
