#pragma once

#include <string>

namespace areaflag::platform {

// How the user's terminal spells the bytes above 0x7F: as UTF-8, or in an encoding of one
// byte a character that the program does not know, so that it shows them as numbers.
enum class TextEncoding { Ascii, Utf8 };

// The encoding of the user's locale (on POSIX LC_ALL, LC_CTYPE, LANG; on Windows the
// console's output code page).
TextEncoding EncodingOfLocale();

// Whether standard output is a console that shows each byte from 0x80 on as its code page
// 437 character itself (a Windows console whose output code page is 437), so that the
// board's texts can be written there as their bytes through the C library's standard
// output. Never on POSIX, whose terminals take UTF-8 or the locale's own encoding.
bool OutputShowsCodePage437();

// Appends, in UTF-8, the character that code page 437 gives `byte`, a printable ASCII byte
// or one from 0x80 on; the control bytes are the caller's to show.
void AppendCodePage437Character(std::string& out, unsigned char byte);

}  // namespace areaflag::platform
