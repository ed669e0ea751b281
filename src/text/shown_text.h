#pragma once

#include <string>
#include <vector>

namespace areaflag {

// A text as it may go to a terminal or into a file: printable ASCII as it is, control
// bytes as ^X (^@ for NUL, ^? for DEL), every byte from 0x80 on as <HH>. The board's texts
// are DOS code page bytes, so no byte is taken for UTF-8. Each unit is the shown form of
// one byte, so a cut never splits one.
std::vector<std::string> ShownUnits(const std::string& bytes);
std::string ShownText(const std::string& bytes);

}  // namespace areaflag
