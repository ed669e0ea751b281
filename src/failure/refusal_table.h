#pragma once

#include "failure/failure.h"
#include "platform/refusal.h"

namespace areaflag {

// The failure number for a kind of refusal.
FailureNumber FailureNumberFor(platform::Refusal refusal);

// RaiseFailure with the number for the refusal.
[[noreturn]] void RaiseRefusal(platform::Refusal refusal, FailureSite site);

}  // namespace areaflag
