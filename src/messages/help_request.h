#pragma once

#include "text/text.h"

namespace areaflag {

// What a command tail that asks about the program itself wants answered.
enum class HelpRequest { None, Usage, Version };

// The words, with blanks at both ends dropped, ask for the usage when they are exactly
// "--help", "-h", "-?" or "/?", and for the version when they are exactly "--version".
// cmd.exe leaves the blank before a "|" or ">" in a program's command tail
// (AREAFLAG /? | MORE), so a tail ending in blanks asks the same. Anything else asks
// nothing: "--HELP", "-help", "/?x" or "--help x".
HelpRequest HelpRequestOf(const Text& words);

}  // namespace areaflag
