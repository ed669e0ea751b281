#pragma once

#include <vector>

#include "text/text.h"

namespace areaflag {

// The usage, each line without its line end.
std::vector<Text> UsageLines();

// Prints the usage or the version on standard output when the tail asks for one (see
// HelpRequestOf), and says whether it did. Nothing else is touched: no screen, no break
// keys, no file. Every other tail names the configuration file, even one that starts
// with "-" ("./--help" reaches a file of that name).
bool AnswerHelpRequest(const Text& commandTail);

}  // namespace areaflag
