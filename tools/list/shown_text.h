#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace areaflag::list {

// A record's text as it may go to a terminal or into a file: printable ASCII as it is,
// control bytes as ^X (^@ for NUL, ^? for DEL), every byte from 0x80 on as <HH>. The
// board's texts are DOS code page bytes, so no byte is taken for UTF-8. Each unit is
// the shown form of one byte, so a cut never splits one.
std::vector<std::string> ShownUnits(const std::string& bytes);
std::string ShownText(const std::string& bytes);

// The units joined, cut so that the result takes at most `columns` columns; a cut text
// ends in "..." so that it is not taken for the whole.
std::string CutToColumns(const std::vector<std::string>& units, std::size_t columns);

}  // namespace areaflag::list
