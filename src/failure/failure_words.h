#pragma once

#include <string>

#include "failure/failure.h"
#include "platform/file_kind.h"
#include "platform/refusal.h"

namespace areaflag {

// What a failure number means, in a few words, for the line that follows a failure report
// ("disk full", "access denied").
std::string FailureNumberWords(FailureNumber number);

// Why the system refused, in a few words; closer than the failure number where two
// refusals share one (a read-only file system and a file held by another program are both
// failure 70). Empty for Refusal::None.
std::string RefusalWords(platform::Refusal refusal);

// What a name is when it is no file that can be opened as one, with its article ("a
// directory", "a FIFO", "a device", "a socket"); empty for a regular file or an unknown one.
std::string NonFileWords(platform::FileKind kind);

}  // namespace areaflag
