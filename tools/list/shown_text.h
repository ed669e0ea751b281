#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "messages/shown_text.h"

namespace areaflag::list {

// A record's text is shown as areaflag shows texts (ShownUnits, ShownText). The units
// joined, cut so that the result takes at most `columns` columns; a cut text ends in "..."
// so that it is not taken for the whole.
std::string CutToColumns(const std::vector<std::string>& units, std::size_t columns);

}  // namespace areaflag::list
