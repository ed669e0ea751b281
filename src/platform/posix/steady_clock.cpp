/*
 * Reads the monotonic clock, which setting the date does not move.
 */
#include "platform/steady_clock.h"

#include <time.h>

namespace areaflag::platform {

std::int64_t SteadyMicroseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Rounds down: 2 s and 1999 ns give 2000001.
    return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace areaflag::platform
