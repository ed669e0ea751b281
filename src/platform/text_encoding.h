#pragma once

namespace areaflag::platform {

// How the user's terminal spells the bytes above 0x7F: as UTF-8, or in an encoding of one
// byte a character that the program does not know, so that it shows them as numbers.
enum class TextEncoding { Ascii, Utf8 };

// The encoding of the user's locale (on POSIX LC_ALL, LC_CTYPE, LANG; on Windows the
// console's output code page).
TextEncoding EncodingOfLocale();

}  // namespace areaflag::platform
