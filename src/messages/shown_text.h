#pragma once

// The one rule by which every text a person reads is shown: a name, a configuration
// line, a board's text. Nothing in it can act on the terminal or pass for something
// else:
// - control bytes as ^X (^@ for NUL, ^? for DEL);
// - "^", "<" and '"' as <5E>, <3C> and <22>, so that a literal "^[" is never taken for
//   an ESC, a literal "<EF>" never for a byte, and a quote never ends a quoted text;
// - in a UTF-8 locale, a well-formed UTF-8 character as it is, but C1 controls
//   (U+0080 to U+009F) as their bytes <C2><9B>, and every character that draws nothing
//   a reader can see as its code, <U+202E>: those that turn or hide text (bidirectional
//   overrides and marks, zero-width characters, the byte order mark), the other
//   default-ignorable ones (variation selectors, tag characters, fillers), the other
//   format characters and separators, and the blanks other than the ASCII blank;
// - every other byte from 0x80 on as <HH>.
// Each unit is the shown form of one character, so that a cut never splits one.

#include <string>
#include <vector>

#include "platform/text_encoding.h"

namespace areaflag {

using platform::TextEncoding;

std::vector<std::string> ShownUnits(const std::string& bytes, TextEncoding encoding);
std::string ShownText(const std::string& bytes, TextEncoding encoding);

// A text in a cell of a table or a CSV row: the same rule, but with '"' as it is, since a
// cell is never one of the words' quotes and CSV quotes it its own way.
std::vector<std::string> ShownCellUnits(const std::string& bytes, TextEncoding encoding);

// Longer shown texts are cut in the middle, so that the end of a path (its last
// components) stays visible.
constexpr std::size_t LongestShownUnits = 80;

// ShownText, cut in the middle with "..." to at most LongestShownUnits units and three.
std::string ShownCut(const std::string& bytes, TextEncoding encoding);

// ShownCut in double quotes, with the length in bytes after a text that was cut
// ("..." (16366 bytes)).
std::string Quoted(const std::string& bytes, TextEncoding encoding);

}  // namespace areaflag
