#include "platform/text_encoding.h"

#include <clocale>

#include "platform/win32/windows_api.h"

namespace areaflag::platform {

TextEncoding EncodingOfLocale() {
    return ::GetConsoleOutputCP() == CP_UTF8 ? TextEncoding::Utf8 : TextEncoding::Ascii;
}

bool OutputShowsCodePage437() {
    // A file or a pipe is no console, whatever code page the console beside it has: what
    // is written there is read later, by programs that take the bytes as ANSI text.
    DWORD mode = 0;
    if (::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) == 0 ||
        ::GetConsoleOutputCP() != 437)
        return false;
    // A C runtime may hand a console its text as characters of its own locale rather than
    // as bytes; told that the bytes are code page 437's, it hands them on as those
    // characters either way.
    std::setlocale(LC_CTYPE, ".437");
    return true;
}

}  // namespace areaflag::platform
