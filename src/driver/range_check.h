#pragma once

#include <cstdint>

namespace areaflag {

// The record count as a run keeps it: 32,767 for a file of more records, so that a large
// file keeps its first 32,767 records addressable instead of wrapping around.
std::int16_t AreaCountOf(std::int32_t counted);

// The three range checks, in their order; the first that fails throws its CheckMessage.
// Afterwards 1 <= FirstArea <= LastArea <= AreaCount.
void CheckRange(std::int16_t FirstArea, std::int16_t LastArea, std::int16_t AreaCount);

}  // namespace areaflag
