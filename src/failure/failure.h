#pragma once

// How a run ends other than by finishing: a failure (a number and where it arose) or one
// of the program's own check messages. The layer that finds either throws it as a value,
// with no side effect; the run's owner catches it, shows it and picks the exit status.
// This header depends on nothing, so every layer can raise them.

#include <cstdint>
#include <string>

namespace areaflag {

// Every failure number a run can end with.
enum class FailureNumber : std::uint8_t {
    InvalidArgument = 5,
    OutOfMemory = 7,
    TextTooLong = 15,
    PrinterOutOfPaper = 27,
    OtherRefusal = 51,
    BadFileNumber = 52,
    FileNotFound = 53,
    GeneralFailure = 57,
    DiskFull = 61,
    InputPastEnd = 62,
    BadFileName = 64,
    TooManyOpenFiles = 67,
    DriveInvalid = 68,
    SharingViolation = 70,
    DriveNotReady = 71,
    ReadWriteFault = 72,
    NotSameDevice = 74,
    AccessDenied = 75,
    PathNotFound = 76,
    BadEnvironment = 241,
};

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

struct Failure {
    FailureNumber number;
    FailureSite site;
};

// One of the program's own checks failed; the text is shown as one line.
struct CheckMessage {
    std::string text;
};

[[noreturn]] inline void RaiseFailure(FailureNumber number, FailureSite site) {
    throw Failure{number, site};
}

[[noreturn]] inline void EndWithMessage(std::string text) {
    throw CheckMessage{std::move(text)};
}

// Exit statuses: 0 after a complete run, 1 after a check message, the failure number
// after a failure report.
constexpr int ExitComplete = 0;
constexpr int ExitCheckMessage = 1;

constexpr int ExitStatusFor(FailureNumber number) {
    return static_cast<int>(number);
}

}  // namespace areaflag
