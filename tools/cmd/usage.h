#pragma once

#include <string>

namespace areaflag::cmd {

// The usage and the version, whole lines ended by "\n".
std::string UsageText();
std::string VersionText();

}  // namespace areaflag::cmd
