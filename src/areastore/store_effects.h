#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files.h"
#include "platform/locks.h"
#include "platform/refusal.h"

namespace areaflag {

// The steps of the area store that change the data file, lock it, or read back what was
// written to it. A run does them; a dry run takes the same path with each of them answered
// by what it would meet instead (driver/run_effects.h), so that both share every decision
// around them. Every method is the platform call of the same name.
class StoreEffects {
  public:
    virtual ~StoreEffects() = default;

    // An open of the data file for the run's use, `access` as asked.
    virtual platform::FileOpen OpenDataFile(platform::FileName& name, platform::Access access,
                                            const platform::FileIdentity& expected,
                                            const platform::WaitWatch& watch) = 0;
    virtual platform::Refusal CreateEmptyFile(const std::string& name) = 0;
    virtual platform::Transfer WriteAt(const platform::File& file, std::uint64_t offset,
                                       const unsigned char* from, std::size_t count) = 0;
    virtual platform::Refusal FlushToDisk(const platform::File& file) = 0;
    virtual platform::LockOutcome LockForWriting(const platform::File& file, std::uint64_t offset,
                                                 std::uint64_t length, int seconds,
                                                 const platform::WaitWatch& watch) = 0;
    // A read of what the run has written, for the checks that it stayed as written.
    virtual platform::Transfer ReadBackAt(const platform::File& file, std::uint64_t offset,
                                          unsigned char* into, std::size_t count) = 0;
};

// The platform's own calls for the store's steps, on whichever seam `Effects` is (the
// store's, or a run's that adds its own steps), written once.
template <typename Effects>
class PlatformStoreCalls : public Effects {
  public:
    platform::FileOpen OpenDataFile(platform::FileName& name, platform::Access access,
                                    const platform::FileIdentity& expected,
                                    const platform::WaitWatch& watch) override {
        return platform::OpenFile(name, access, expected, watch);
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

// The platform's own calls; it holds nothing, so one serves every store.
StoreEffects& RealStoreEffects();

}  // namespace areaflag
