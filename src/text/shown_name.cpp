/*
 * Walks a name from left to right and appends a printable form of each piece. ASCII is handled
 * byte by byte; from 0x80 on, PrintableUtf8Length decides whether a whole sequence is copied or a
 * single byte is written in hex.
 */
#include "text/shown_name.h"

#include <cstdio>

namespace areaflag {

namespace {

// Length of a well-formed UTF-8 sequence at `at` that encodes a printable character
// (U+00A0 and above, no surrogates), or 0.
std::size_t PrintableUtf8Length(const std::string& text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    unsigned long code = 0;
    // C0 and C1 could only begin overlong forms and F5 upwards only codes above U+10FFFF, so
    // neither is accepted as a lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0u) != 0x80u)
            return 0;
        // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes (3 << 6) | 0x29 =
        // 0xE9.
        code = (code << 6) | (next & 0x3Fu);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // The lower bound rejects the C1 controls: C2 85 decodes to 0x85 and is shown as <C2><85>.
    if (overlong || surrogate || code > 0x10FFFF || code < 0xA0)
        return 0;
    return length;
}

}  // namespace

std::string ShownName(const std::string& name) {
    std::string shown;
    for (std::size_t i = 0; i < name.size();) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte < 0x20) {
            shown += '^';
            shown += static_cast<char>(byte + 0x40);
            ++i;
        } else if (byte == 0x7F) {
            shown += "^?";
            ++i;
        } else if (byte < 0x80) {
            shown += static_cast<char>(byte);
            ++i;
        } else if (const std::size_t length = PrintableUtf8Length(name, i); length > 0) {
            shown.append(name, i, length);
            i += length;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", byte);
            shown += hex;
            // Only one byte is skipped, so a valid sequence right after a bad byte is still
            // recognised.
            ++i;
        }
    }
    return shown;
}

}  // namespace areaflag
