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
// still as ^X. ConsoleBytes: the bytes from 0x80 on as they are, for a console that
// shows them as code page 437's characters itself, control bytes still as ^X.
enum class TextForm { Escaped, CodePage437, ConsoleBytes };

// CodePage437 where the locale is UTF-8, ConsoleBytes where standard output is a code
// page 437 console, unless --raw asks for the bytes' values.
TextForm TextFormOf(const Arguments& args);

// The shown form of each byte of `bytes`, one unit a byte, so that a cut never splits one.
std::vector<std::string> ShownUnitsOf(const std::string& bytes, TextForm form);
std::string ShownTextOf(const std::string& bytes, TextForm form);

// The units of `form` joined, cut so that the result takes at most `columns` columns (a
// unit in UTF-8 takes one column a character, one of ConsoleBytes one a byte); a cut text
// ends in "..." so that it is not taken for the whole.
std::string CutToColumns(const std::vector<std::string>& units, std::size_t columns, TextForm form);

}  // namespace areaflag::list
