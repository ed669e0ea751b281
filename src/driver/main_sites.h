#pragma once

#include <cstdint>

#include "failure/failure.h"

namespace areaflag {

// The fixed places in the main routine where an operation can fail; the failure report
// shows them as the location of the failure.
enum class MainPosition : std::uint16_t {
    OpenConfigFile = 1,
    ReadConfigLine1,
    ReadConfigLine2,
    ReadConfigLine3,
    ReadConfigLine4,
    JoinBackupCommand,
    RunBackupCommand,
    TakeRunLock,
    ReadRunSettings,
    ShareDataFile,
    KeepBackups,
    TrustBackupNames,
    ReadRunRecord,
    WriteRunRecord,
};

constexpr FailureSite MainSite(MainPosition position) {
    return FailureSite{MainModule, static_cast<std::uint16_t>(position)};
}

}  // namespace areaflag
