#pragma once

#include <cstdint>

namespace areaflag::platform {

// Microseconds from a fixed moment of the system's choosing, never going back; for the
// pace of the screen's frames, not for the time of day.
std::int64_t SteadyMicroseconds();

}  // namespace areaflag::platform
