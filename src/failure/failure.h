#pragma once

// How a run ends other than by finishing: a failure (a number and where it arose) or one
// of the program's own check messages. The layer that finds either throws it as a value,
// with no side effect; the run's owner catches it, shows it and picks the exit status.
// Each may carry what a person needs to know beyond the screen's words; the run's owner
// says it once the display is given back. This header depends only on the platform's
// kinds of refusal, so every layer can raise them.

#include <cstdint>
#include <string>
#include <utility>

#include "platform/refusal.h"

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

// What a failing operation was working on, filled where it fails (the site tells what
// it was doing): the name as the program had it, the system's reason, the area, and
// where the name came from.
struct FailureDetail {
    std::string name;  // a file (a DOS name) or a program; empty when none was involved
    platform::Refusal refusal = platform::Refusal::None;
    std::int32_t area = 0;    // the record being read or written; 0 for none
    std::string origin;       // in words, e.g. the configuration line that gave the name
    std::int64_t holder = 0;  // the process that holds a lock in the way, where known
    // Areas that a write into a file cut short may have filled with what was never there.
    std::int32_t madeUpFirst = 0;
    std::int32_t madeUpLast = 0;
};

struct Failure {
    FailureNumber number;
    FailureSite site;
    FailureDetail detail = {};
};

// One of the program's own checks failed; the text is shown as one line. The explanation,
// when there is one, is the figures behind the check, in words.
struct CheckMessage {
    std::string text;
    std::string explanation = {};
};

[[noreturn]] inline void RaiseFailure(FailureNumber number, FailureSite site,
                                      FailureDetail detail = {}) {
    throw Failure{number, site, std::move(detail)};
}

[[noreturn]] inline void EndWithMessage(std::string text, std::string explanation = {}) {
    throw CheckMessage{std::move(text), std::move(explanation)};
}

// Exit statuses: 0 after a complete run, 1 after a check message, the failure number
// after a failure report.
constexpr int ExitComplete = 0;
constexpr int ExitCheckMessage = 1;

constexpr int ExitStatusFor(FailureNumber number) {
    return static_cast<int>(number);
}

}  // namespace areaflag
