#pragma once

#include <cstdint>
#include <string>

#include "platform/process.h"
#include "platform/refusal.h"

namespace areaflag::platform {

// What the user running the program may do with a name, asked without doing it, so that a
// rehearsal can tell what a run would meet. Names are found the way OpenFile finds them.
// Each answer is the refusal the operation would meet (None when it is allowed), what
// else the look found (`reason`), and the host path looked at.
struct [[nodiscard]] AccessAnswer : Refused {
    std::string hostPath;
};

// Whether the existing file may be written in place: the user's rights, a read-only file
// system, and a file that the system keeps from being changed or written other than at
// its end.
AccessAnswer WriteAnswerOf(const std::string& name);

// Whether a file of `bytes` may be made beside the name and renamed over it, as the safe
// copy does: the directory may be written, what stands under the name may be replaced
// (no directory, nothing kept from change, nothing of another user's in a directory that
// keeps users from replacing each other's files), and the file system has room.
AccessAnswer ReplaceAnswerOf(const std::string& name, std::int64_t bytes);

// Whether `program` (a path, not searched for) could be started as the command
// interpreter: what RunInterpreter would meet (only `refusal`, `reason` and `hostPath`).
InterpreterRun StartAnswerOf(const std::string& program);

}  // namespace areaflag::platform
