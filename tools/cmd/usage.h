#pragma once

#include <string>

namespace areaflag::cmd {

// What a command tail that asks about the interpreter itself wants answered.
enum class HelpRequest { None, Usage, Version };

// The tail (the arguments joined with one blank each) asks for the usage when it is
// exactly "--help", "-h", "-?" or "/?", for the version when it is exactly "--version".
// Anything else, "/C" and its command line included, is run as before.
HelpRequest HelpRequestOf(const std::string& commandTail);

// The usage and the version, whole lines ended by "\n".
std::string UsageText();
std::string VersionText();

}  // namespace areaflag::cmd
