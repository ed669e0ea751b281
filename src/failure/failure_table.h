#pragma once

// The look-ups of the failure table.

#include <array>

#include "failure/failure.h"

namespace areaflag {

// Every failure number, in the table's order.
inline constexpr std::array AllFailureNumbers = {
#define AREAFLAG_FAILURE(Name, number, words) FailureNumber::Name,
#include "failure/failure_table.def"
};

// Every kind of refusal, None first.
inline constexpr std::array AllRefusals = {
#define AREAFLAG_REFUSAL(Kind, Failure, words, copyPhrase) Refusal::Kind,
#include "failure/failure_table.def"
};

// The failure number a refusal of the kind raises.
FailureNumber FailureNumberFor(Refusal refusal);

// What a failure number means, in a few words ("disk full", "access denied").
const char* FailureNumberWords(FailureNumber number);

// Why the system refused, in a few words; closer than the failure number where two
// refusals share one (a read-only file system and a file held by another program are
// both failure 70). Empty for Refusal::None.
const char* RefusalWords(Refusal refusal);

// The words a failed copy gives, as a DOS COPY says it: "Access denied", "Insufficient
// disk space", "Write protect error" and the rest.
const char* CopyRefusalWords(Refusal refusal);

// RaiseFailure with the number for the refusal, the refusal kept with the words.
[[noreturn]] void RaiseRefusal(Refusal refusal, FailureSite site, Words words = {});

}  // namespace areaflag
