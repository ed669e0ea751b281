#pragma once

#include "platform/refusal.h"

namespace areaflag {

// The words a failed copy gives for a kind of refusal, as a DOS COPY says it: "Access
// denied", "Insufficient disk space", "Write protect error" and the rest.
const char* CopyRefusalWords(platform::Refusal refusal);

}  // namespace areaflag
