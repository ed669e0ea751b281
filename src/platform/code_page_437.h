#pragma once

#include <string>

namespace areaflag::platform {

// Whether the board's texts, which are code page 437 bytes, are shown as the characters
// DOS showed for them: on POSIX when the user's locale is UTF-8 (LC_ALL, LC_CTYPE, LANG),
// on Windows when the console's output code page is UTF-8.
bool LocaleShowsCodePage437();

// Appends, in UTF-8, the character that code page 437 gives `byte`, a printable ASCII byte
// or one from 0x80 on; the control bytes are the caller's to show.
void AppendCodePage437Character(std::string& out, unsigned char byte);

}  // namespace areaflag::platform
