/*
 * Reports UTF-8 only for a console output code page of CP_UTF8, otherwise ASCII.
 */
#include "platform/text_encoding.h"

#include "platform/win32/windows_api.h"

namespace areaflag::platform {

TextEncoding EncodingOfLocale() {
    return ::GetConsoleOutputCP() == CP_UTF8 ? TextEncoding::Utf8 : TextEncoding::Ascii;
}

}  // namespace areaflag::platform
