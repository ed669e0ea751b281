#pragma once

#include <cstdint>

#include "failure/failure.h"

namespace areaflag {

// The fixed places in the area store where an operation can fail; the failure report
// shows them as the location of the failure.
enum class AreaStorePosition : std::uint16_t {
    JoinDataFilePath = 1,
    CreateDataFile,
    OpenDataFile,
    CountWithoutFile,
    TakeFileLength,
    ReadWithoutFile,
    ReadData,
    WriteWithoutFile,
    WriteData,
    WriteTaken,
    ShortenText,
    AppendNul,
    LockRecord,
    FlushData,
};

constexpr FailureSite AreaStoreSite(AreaStorePosition position) {
    return FailureSite{AreaStoreModule, static_cast<std::uint16_t>(position)};
}

}  // namespace areaflag
