#pragma once

#include <string>

#include "platform/refusal.h"

namespace areaflag::platform {

// What the user running the program may do with a name, asked without doing it, so that a
// rehearsal can tell what a run would meet. Refusal::None when it is allowed; a read-only
// file system is WriteProtected. Names are found the way OpenFile finds them.

// Whether the existing file may be written.
Refusal WriteRefusalOf(const std::string& name);

// Whether a file may be made, or replaced by a rename, under the name: its directory may
// be written.
Refusal ReplaceRefusalOf(const std::string& name);

// Whether `program` (a path, not searched for) could be started as the command
// interpreter: the refusal RunInterpreter would meet.
Refusal StartRefusalOf(const std::string& program);

}  // namespace areaflag::platform
