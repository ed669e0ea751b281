#pragma once

#include <vector>

#include "text/text.h"

namespace areaflag {

// What --version prints for each of the programs: the program's name and the version,
// then the copyright and the licence; each line without its line end.
std::vector<Text> VersionLines(const Text& program);

}  // namespace areaflag
