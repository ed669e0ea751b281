#pragma once

#include <string>

#include "failure/failure.h"
#include "platform/refusal.h"

namespace areaflag {

// What a failure number means, in a few words, for the line that follows a failure report
// ("disk full", "access denied").
std::string FailureNumberWords(FailureNumber number);

// Why the system refused, in a few words; closer than the failure number where two
// refusals share one (a read-only file system and a file held by another program are both
// failure 70). Empty for Refusal::None.
std::string RefusalWords(platform::Refusal refusal);

}  // namespace areaflag
