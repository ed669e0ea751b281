#pragma once

#include "text/text.h"

namespace areaflag {

// The whole run, from start-up to its end; ends by throwing RunEnded.
[[noreturn]] void RunBatch(const Text& commandTail);

}  // namespace areaflag
