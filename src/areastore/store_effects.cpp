/*
 * Builds the platform-backed effects at the first call and returns that same object afterwards.
 */
#include "areastore/store_effects.h"

namespace areaflag {

namespace {

class PlatformStoreEffects final : public PlatformStoreCalls<StoreEffects> {};

}  // namespace

StoreEffects& RealStoreEffects() {
    static PlatformStoreEffects effects;
    return effects;
}

}  // namespace areaflag
