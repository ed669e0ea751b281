#pragma once

#include <cstdint>

#include "platform/refusal.h"

namespace areaflag {

// Where a failing operation stands in the program's code: module 0 is the main routine
// (configuration and batch run), module 1 the area store. Each call site that can fail
// has its own fixed position within its module.
struct FailureSite {
    std::uint16_t module = 0;
    std::uint16_t position = 0;
};

constexpr std::uint16_t MainModule = 0;
constexpr std::uint16_t AreaStoreModule = 1;

constexpr std::uint32_t FailureLocation(FailureSite site) {
    return static_cast<std::uint32_t>(site.module) * 65536u + site.position;
}

// Exit statuses: 0 after a complete run, 1 after a message of the program's own checks,
// the failure number after a failure report.
constexpr int ExitComplete = 0;
constexpr int ExitCheckMessage = 1;

// The one way out of a run. NormalEnd and RaiseFailure do the end steps (files closed,
// console and break keys given back) and then throw this; main catches it and returns
// the exit status, and tests catch it in-process.
struct RunEnded {
    int exitStatus = ExitComplete;
    int failureNumber = 0;  // 0 when the run ended without a failure report
    std::uint32_t failureLocation = 0;
};

[[noreturn]] void NormalEnd(int exitStatus = ExitComplete);
[[noreturn]] void RaiseFailure(int failureNumber, FailureSite site);

// The failure number for a kind of refusal.
int FailureNumberFor(platform::Refusal refusal);

// RaiseFailure with the number for the refusal.
[[noreturn]] void RaiseRefusal(platform::Refusal refusal, FailureSite site);

}  // namespace areaflag
