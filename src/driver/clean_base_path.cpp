/*
 * Trims in two passes, so a trailing CR LF goes completely, but of LF CR only the CR goes.
 */
#include "driver/clean_base_path.h"

namespace areaflag {

Text CleanBasePath(const Text& basePath) {
    const Text lineFeed(1, '\n');
    const Text carriageReturn(1, '\r');
    const Text cleaned = TrimTrailingAny(TrimLeadingAny(basePath, lineFeed), lineFeed);
    return TrimTrailingAny(TrimLeadingAny(cleaned, carriageReturn), carriageReturn);
}

}  // namespace areaflag
