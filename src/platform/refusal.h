#pragma once

// The kinds of refusal are the failure table's; the platform sorts its error codes into
// them and says what else it knew (RefusalReason).
#include "failure/refusal.h"

namespace areaflag::platform {

using areaflag::Refusal;

}  // namespace areaflag::platform
