#include "areastore/store_effects.h"

namespace areaflag {

namespace {

class PlatformStoreEffects final : public StoreEffects {
  public:
    platform::FileOpen OpenDataFile(platform::FileName& name, platform::Access access,
                                    const platform::FileIdentity& expected) override {
        return platform::OpenFile(name, access, expected);
    }
    platform::Refusal CreateEmptyFile(const std::string& name) override {
        return platform::CreateEmptyFile(name);
    }
    platform::Transfer WriteAt(const platform::File& file, std::uint64_t offset,
                               const unsigned char* from, std::size_t count) override {
        return platform::WriteAt(file, offset, from, count);
    }
    platform::Refusal FlushToDisk(const platform::File& file) override {
        return platform::FlushToDisk(file);
    }
    platform::LockOutcome LockForWriting(const platform::File& file, std::uint64_t offset,
                                         std::uint64_t length, int seconds,
                                         const platform::WaitWatch& watch) override {
        return platform::LockForWriting(file, offset, length, seconds, watch);
    }
    platform::Transfer ReadBackAt(const platform::File& file, std::uint64_t offset,
                                  unsigned char* into, std::size_t count) override {
        return platform::ReadAt(file, offset, into, count);
    }
};

}  // namespace

StoreEffects& RealStoreEffects() {
    static PlatformStoreEffects effects;
    return effects;
}

}  // namespace areaflag
