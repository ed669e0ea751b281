#pragma once

#include <string>
#include <vector>

namespace areaflag::platform {

// Writes the lines to standard output, each ended by the system's line end ("\n" on
// POSIX, CR LF on Windows), in one go. What the system refuses is dropped.
void WriteOutputLines(const std::vector<std::string>& lines);

}  // namespace areaflag::platform
