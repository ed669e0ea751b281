/*
 * Caps a record count to the 16-bit range and refuses an area range that does not fit within such
 * a count.
 */
#include "driver/range_check.h"

#include "failure/failure.h"

namespace areaflag {

namespace {

constexpr std::int32_t MaxAreaCount = 32767;

}  // namespace

std::int16_t AreaCountOf(std::int32_t counted) {
    return static_cast<std::int16_t>(counted < MaxAreaCount ? counted : MaxAreaCount);
}

void CheckRange(std::int16_t FirstArea, std::int16_t LastArea, std::int16_t AreaCount) {
    // An AreaCount of 0 fails here for any FirstArea.
    if (FirstArea < 1 || FirstArea > AreaCount)
        EndWithMessage("Invalid configuration file - Line 3!");
    // A LastArea below 1 passes here; the next check catches it, as FirstArea is at least 1 by
    // then.
    if (LastArea > AreaCount)
        EndWithMessage("Invalid configuration file - Line 4!");
    if (LastArea < FirstArea)
        EndWithMessage("The beginning file area can't be higher than the ending!");
}

}  // namespace areaflag
