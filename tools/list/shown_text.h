#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "messages/shown_text.h"

namespace areaflag::list {

struct Arguments;

// How a record's text is shown. Escaped: as areaflag shows texts (ShownUnits: ^X for a
// control byte, <HH> from 0x80 on), every byte's value plain to see. CodePage437: the
// characters DOS showed for the board's code page 437 bytes, in UTF-8, control bytes
// still as ^X.
enum class TextForm { Escaped, CodePage437 };

// CodePage437 where the locale shows it and --raw does not ask for the bytes.
TextForm TextFormOf(const Arguments& args);

// The shown form of each byte of `bytes`, one unit a byte, so that a cut never splits one.
std::vector<std::string> ShownUnitsOf(const std::string& bytes, TextForm form);
std::string ShownTextOf(const std::string& bytes, TextForm form);

// The units joined, cut so that the result takes at most `columns` columns (a unit in
// UTF-8 takes one column a character); a cut text ends in "..." so that it is not taken
// for the whole.
std::string CutToColumns(const std::vector<std::string>& units, std::size_t columns);

}  // namespace areaflag::list
