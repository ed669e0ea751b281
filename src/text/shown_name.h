#pragma once

#include <string>

namespace areaflag {

// A file name made safe to print on a terminal: control bytes as ^X (^J for a line feed,
// ^? for DEL), bytes that do not form printable UTF-8 as <HH>; everything else unchanged.
std::string ShownName(const std::string& name);

}  // namespace areaflag
