#pragma once

namespace areaflag::platform {

// Whether `signal` was already ignored when the program began to ignore the break keys
// (a job started in the background, say). A command interpreter then inherits that.
bool IgnoredBeforeStartUp(int signal);

}  // namespace areaflag::platform
