// ToAreaNumber: a number rounded half to even, stored only when it fits 16 bits signed.

#include <cstdint>

#include "text/text.h"

namespace areaflag {

void ToAreaNumber(long double number, std::int16_t& area) {
    // Everything outside this interval rounds outside -32768..32767 (32767.5 rounds to the even
    // 32768); the test fails for NaN too, so only small finite numbers go on.
    if (!(number >= -32768.5L && number <= 32767.5L))
        return;

    // Round the magnitude, so that truncation is the floor and the fraction is exact
    // (m - floor(m) is representable for every m >= 0); this needs no rounding mode.
    const bool negative = number < 0;
    const long double magnitude = negative ? -number : number;
    long whole = static_cast<long>(magnitude);
    const long double fraction = magnitude - static_cast<long double>(whole);
    if (fraction > 0.5L || (fraction == 0.5L && whole % 2 != 0))
        ++whole;
    if (negative)
        whole = -whole;

    if (whole >= -32768 && whole <= 32767)
        area = static_cast<std::int16_t>(whole);
}

}  // namespace areaflag
