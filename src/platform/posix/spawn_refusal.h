#pragma once

#include <string>

#include "platform/refusal.h"

namespace areaflag::platform {

// The kind of refusal for an interpreter that could not be started, from posix_spawn's
// error number. A missing program and a missing directory on its way both come back as
// ENOENT; the directory part of the name is looked at to tell them apart.
Refusal SpawnRefusal(const std::string& program, int err);

}  // namespace areaflag::platform
