#pragma once

#include <string>

#include "platform/refusal.h"

namespace areaflag::platform {

// Why an interpreter could not be started, from the error number of its start or its exec,
// the program named by the path as it stands (no DOS name, no search): the kind, its
// absolute path, and for a missing directory on the way (ENOENT alone does not tell it
// from a missing program) the first such, or that the path names a directory.
struct SpawnRefused {
    Refusal refusal = Refusal::None;
    RefusalReason reason;
    std::string hostPath;
};
SpawnRefused SpawnRefusal(const std::string& program, int err);

}  // namespace areaflag::platform
