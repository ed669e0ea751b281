#pragma once

#include <cstdint>

#include "text/text.h"

namespace areaflag {

// The record count as a run keeps it: 32,767 for a file of more records, so that a large
// file keeps its first 32,767 records addressable instead of wrapping around.
std::int16_t AreaCountOf(std::int32_t counted);

// The three range checks, in their order; the first that fails throws its CheckMessage.
// Afterwards 1 <= firstArea <= lastArea <= areaCount.
void CheckRange(std::int16_t firstArea, std::int16_t lastArea, std::int16_t areaCount);

// Line feeds, then carriage returns, off both ends of the base path; bytes inside stay.
Text CleanBasePath(const Text& basePath);

}  // namespace areaflag
