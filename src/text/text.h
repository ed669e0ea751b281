#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "failure/failure.h"

namespace areaflag {

// A text is a byte string; every byte value is an ordinary character, NUL included.
using Text = std::string;

constexpr std::size_t MaxTextLength = 16366;

// Byte-wise comparison of unsigned bytes; the shorter prefix is the lesser.
// Returns a negative number, 0 or a positive number.
int CompareText(const Text& left, const Text& right);

// Left followed by right; failure 15 when the result would exceed MaxTextLength, raised
// with `words`, which say what was being joined.
Text JoinText(const Text& left, const Text& right, FailureSite site, const Words& words = {});

// The one-byte text of a code from 0 to 255; failure 5 for any other code.
Text CharText(int code, FailureSite site);

int TextLength(const Text& text);

// The first n bytes (the whole text when shorter); failure 5 for n below 0.
Text LeftText(const Text& text, int n, FailureSite site);

Text TrimLeadingSpaces(const Text& text);
Text TrimLeadingAny(const Text& text, const Text& set);
Text TrimTrailingAny(const Text& text, const Text& set);

// ASCII a-z and seven code page 437 letters to upper case; every other byte unchanged.
Text UpperCase(const Text& text);

// ASCII a-z alone to upper case.
constexpr char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
Text AsciiUpperCase(const Text& text);

// The number a text writes, in decimal or radix ("&H", "&O", "&B") form; never fails.
long double TextToNumber(const Text& text);

// Where TextToNumber stops reading the text: the bytes from there on take no part in the
// number ("1,000" is read as 1 and stops at the ",").
std::size_t NumberTextEnd(const Text& text);

// Rounds half to even and stores into `area` only when the result fits 16 bits signed.
void ToAreaNumber(long double number, std::int16_t& area);

}  // namespace areaflag
