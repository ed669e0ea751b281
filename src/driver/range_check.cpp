#include "driver/range_check.h"

#include "failure/failure.h"

namespace areaflag {

namespace {

constexpr std::int32_t MaxAreaCount = 32767;

}  // namespace

std::int16_t AreaCountOf(std::int32_t counted) {
    return static_cast<std::int16_t>(counted < MaxAreaCount ? counted : MaxAreaCount);
}

void CheckRange(std::int16_t firstArea, std::int16_t lastArea, std::int16_t areaCount) {
    if (firstArea < 1 || firstArea > areaCount)
        EndWithMessage("Invalid configuration file - Line 3!");
    if (lastArea > areaCount)
        EndWithMessage("Invalid configuration file - Line 4!");
    if (lastArea < firstArea)
        EndWithMessage("The beginning file area can't be higher than the ending!");
}

Text CleanBasePath(const Text& basePath) {
    const Text lineFeed(1, '\n');
    const Text carriageReturn(1, '\r');
    const Text cleaned = TrimTrailingAny(TrimLeadingAny(basePath, lineFeed), lineFeed);
    return TrimTrailingAny(TrimLeadingAny(cleaned, carriageReturn), carriageReturn);
}

}  // namespace areaflag
