#pragma once

#include <vector>

#include "text/text.h"

namespace areaflag {

// What a command tail that asks about the program itself wants answered.
enum class HelpRequest { None, Usage, Version };

// The command tail, its leading blanks dropped as for the file name, asks for the usage
// when it is exactly "--help", "-h", "-?" or "/?", and for the version when it is exactly
// "--version". Every other tail names the configuration file, even one that starts with
// "-" ("./--help" reaches a file of that name).
HelpRequest HelpRequestOf(const Text& commandTail);

// The usage, each line without its line end.
std::vector<Text> UsageLines();

// Prints the usage or the version on standard output when the tail asks for one, and
// says whether it did. Nothing else is touched: no screen, no break keys, no file.
bool AnswerHelpRequest(const Text& commandTail);

}  // namespace areaflag
