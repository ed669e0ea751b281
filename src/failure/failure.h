#pragma once

// How a run ends other than by finishing: one value, a failure report (a number, where it
// arose, and the words of what was being done on what and why, made where it arose) or a
// message of the program's own. The
// layer that finds either throws it, with no side effect; the run's owner catches it,
// shows it and picks the exit status. This header depends on nothing but the failure
// table, so every layer can raise them.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "failure/refusal.h"
#include "failure/words.h"

namespace areaflag {

// Every failure number a run can end with.
enum class FailureNumber : std::uint8_t {
#define AREAFLAG_FAILURE(Name, number, words) Name = number,
#include "failure/failure_table.def"
};

// Where a failing operation stands in the program's code, for the report's location:
// module 0 is the main routine (configuration and batch run), module 1 the area store.
// Each call site that can fail has its own fixed position within its module.
struct FailureSite {
    std::uint16_t module = 0;
    std::uint16_t position = 0;
};

constexpr std::uint16_t MainModule = 0;
constexpr std::uint16_t AreaStoreModule = 1;

constexpr std::uint32_t FailureLocation(FailureSite site) {
    return static_cast<std::uint32_t>(site.module) * 65536u + site.position;
}

// How a run stops other than by finishing.
struct RunStop {
    // A failure report: its number and where it arose.
    FailureNumber number = {};
    FailureSite site;
    // A message of the program's own: the one line it is shown as; empty for a failure
    // report.
    std::string message;
    // What is said once the screen is given back, made where the run stopped: what failed,
    // on what and why; for a message, the figures behind its check (or nothing). A failure
    // raised with no words of its own is told by its number's words.
    Words words;
    // The kind of refusal a failure of the system was raised for; None for any other.
    Refusal refusal = Refusal::None;

    bool IsMessage() const { return !message.empty(); }
};

// A failure report with its words, made where it arose.
[[noreturn]] inline void RaiseFailure(FailureNumber number, FailureSite site, Words words = {}) {
    throw RunStop{number, site, {}, std::move(words), Refusal::None};
}

// The same, for words that are all plain text.
[[noreturn]] inline void RaiseWithWords(FailureNumber number, FailureSite site, std::string words) {
    RaiseFailure(number, site, Words(std::move(words)));
}

// One of the program's own checks failed: `text` is shown as one line, and `explanation`,
// when there is one, is the figures behind the check in words, made by the check itself.
[[noreturn]] inline void EndWithMessage(std::string text, Words explanation = {}) {
    throw RunStop{{}, {}, std::move(text), std::move(explanation), Refusal::None};
}

// Exit statuses: 0 after a complete run, 1 after a message of the program's own, the
// failure number after a failure report.
constexpr int ExitComplete = 0;
constexpr int ExitCheckMessage = 1;

constexpr int ExitStatusFor(FailureNumber number) {
    return static_cast<int>(number);
}

inline int ExitStatusOf(const RunStop& stop) {
    return stop.IsMessage() ? ExitCheckMessage : ExitStatusFor(stop.number);
}

// A run that did not stop completed.
inline int ExitStatusOf(const std::optional<RunStop>& stop) {
    return stop ? ExitStatusOf(*stop) : ExitComplete;
}

}  // namespace areaflag
