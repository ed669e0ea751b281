// TextToNumber and ToAreaNumber on arbitrary texts, and on number texts built from the
// input whose values are known exactly.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "text/text.h"

namespace {

using areaflag::Text;
using areaflag::TextToNumber;
using areaflag::ToAreaNumber;
using areaflag::fuzz::InputReader;

constexpr long double Int16Lowest = -32768.0L;
constexpr long double Int16Highest = 32767.0L;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Converts with two different starting values, so that "stores nothing" cannot be confused
// with storing a value that happens to equal the start.
struct AreaOutcome {
    bool stored;
    std::int16_t value;
};

AreaOutcome ConvertToArea(long double number) {
    std::int16_t first = 12345;
    std::int16_t second = -321;
    ToAreaNumber(number, first);
    ToAreaNumber(number, second);
    if (first == 12345 && second == -321)
        return {false, 0};
    FUZZ_REQUIRE(first == second);  // stored in one variable but not in the other
    return {true, first};
}

// The area number follows the rounding rule: nearest integer, halves to the even one, and
// only results from -32768 to 32767 are stored.
void CheckAreaNumber(long double number) {
    const AreaOutcome area = ConvertToArea(number);
    const bool inRange = number >= Int16Lowest - 0.5L && number < Int16Highest + 0.5L;
    FUZZ_REQUIRE(area.stored == inRange);
    if (!area.stored)
        return;
    const long double distance = std::fabs(static_cast<long double>(area.value) - number);
    FUZZ_REQUIRE(distance <= 0.5L);
    if (distance == 0.5L)
        FUZZ_REQUIRE(area.value % 2 == 0);
}

// Properties of the conversion of an arbitrary text.
void CheckArbitraryText(const Text& text) {
    const long double value = TextToNumber(text);
    FUZZ_REQUIRE(std::isfinite(value));
    FUZZ_REQUIRE(TextToNumber(text) == value);

    // Leading blanks, tabs and line feeds are skipped; a carriage return is not.
    FUZZ_REQUIRE(TextToNumber(" " + text) == value);
    FUZZ_REQUIRE(TextToNumber("\t" + text) == value);
    FUZZ_REQUIRE(TextToNumber("\n" + text) == value);
    FUZZ_REQUIRE(TextToNumber("\r" + text) == 0.0L);

    // Whatever follows the number is ignored, and a blank or a comma never continues one.
    FUZZ_REQUIRE(TextToNumber(text + " ") == value);
    FUZZ_REQUIRE(TextToNumber(text + ",") == value);

    if (!text.empty() && (IsDigit(text[0]) || text[0] == '.')) {
        // A mantissa right at the start: a sign before it gives the same magnitude.
        FUZZ_REQUIRE(TextToNumber("-" + text) == -value);
        FUZZ_REQUIRE(TextToNumber("+" + text) == value);
    }
    if (!text.empty() && text[0] == '&') {
        // The radix form is an exact integer of at most 64 bits and takes no sign.
        FUZZ_REQUIRE(value == std::trunc(value));
        FUZZ_REQUIRE(std::fabs(value) <= 0x1p64L);
        FUZZ_REQUIRE(TextToNumber("-" + text) == 0.0L);
        FUZZ_REQUIRE(TextToNumber("+" + text) == 0.0L);
    }
    CheckAreaNumber(value);
}

Text InBase(std::uint64_t value, unsigned base, bool lowerCase) {
    const char* digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
    Text text;
    do {
        text.insert(text.begin(), digits[value % base]);
        value /= base;
    } while (value != 0);
    return text;
}

// Number texts built from input values, whose values are fixed exactly.
void CheckBuiltNumbers(InputReader& in) {
    const std::uint16_t word = in.Word();
    const std::uint32_t high = in.Word();
    const std::uint32_t wide = (high << 16) | in.Word();
    const std::uint8_t choice = in.Byte();
    const bool lowerCase = (choice & 1) != 0;

    // Decimal integers and halves.
    const auto whole = static_cast<std::int32_t>(wide);
    FUZZ_REQUIRE(TextToNumber(std::to_string(whole)) == static_cast<long double>(whole));
    const auto half = static_cast<std::int16_t>(word);
    const std::int32_t magnitude = half < 0 ? -static_cast<std::int32_t>(half) : half;
    const Text halfText = (half < 0 ? "-" : "") + std::to_string(magnitude) + ".5";
    const long double halfValue = TextToNumber(halfText);
    FUZZ_REQUIRE(std::fabs(halfValue) == static_cast<long double>(magnitude) + 0.5L);
    const std::int32_t evenMagnitude = magnitude % 2 == 0 ? magnitude : magnitude + 1;
    const std::int32_t rounded = half < 0 ? -evenMagnitude : evenMagnitude;
    const AreaOutcome area = ConvertToArea(halfValue);
    FUZZ_REQUIRE(area.stored == (rounded >= -32768 && rounded <= 32767));
    if (area.stored)
        FUZZ_REQUIRE(area.value == rounded);

    // Radix forms of a 16-bit value: bit 15 is the sign unless a "0" leads or "&" follows.
    const long double signed16 = word < 0x8000 ? word : static_cast<long double>(word) - 65536;
    const char* const prefixes[][2] = {{"&H", "&h"}, {"&O", "&o"}, {"&B", "&b"}};
    const unsigned bases[] = {16, 8, 2};
    const unsigned form = (choice >> 1) % 3;
    const Text prefix = prefixes[form][lowerCase ? 1 : 0];
    const Text digits = InBase(word, bases[form], lowerCase);
    FUZZ_REQUIRE(TextToNumber(prefix + digits) == (digits[0] == '0' ? 0.0L : signed16));
    FUZZ_REQUIRE(TextToNumber(prefix + "0" + digits) == word);
    FUZZ_REQUIRE(TextToNumber(prefix + digits + "&") == word);
    FUZZ_REQUIRE(TextToNumber(prefix + digits + "?") == word);

    // Radix forms of a 32-bit value from 65536 on: bit 31 is the sign unless "&&" follows.
    if (wide >= 0x10000u) {
        const long double signed32 =
            wide < 0x80000000u ? wide : static_cast<long double>(wide) - 4294967296.0L;
        const Text hex = "&H" + InBase(wide, 16, lowerCase);
        FUZZ_REQUIRE(TextToNumber(hex) == signed32);
        FUZZ_REQUIRE(TextToNumber(hex + "&&") == wide);
        FUZZ_REQUIRE(TextToNumber(hex + "&") == signed32);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputReader in{data, size};
    // The texts of the system are never longer than MaxTextLength; room is left for the
    // byte that the checks put before or after the text.
    Text text(reinterpret_cast<const char*>(data), size);
    if (text.size() > areaflag::MaxTextLength - 1)
        text.resize(areaflag::MaxTextLength - 1);
    CheckArbitraryText(text);
    CheckBuiltNumbers(in);
    return 0;
}
