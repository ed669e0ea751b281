#pragma once

#include "text/text.h"

namespace areaflag {

// A whole run of areaflag with the given command tail; returns the exit status.
int RunProgram(const Text& commandTail);

}  // namespace areaflag
