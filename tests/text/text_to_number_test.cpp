// TextToNumber: the decimal form, the radix form, and how exact the values are.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>

#include "text/text.h"

namespace areaflag::testing {
namespace {

using namespace std::string_literals;

constexpr long double TwoTo127 = 0x1p127L;

struct Case {
    Text text;
    long double value;
};

void ExpectValues(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(::testing::PrintToString(c->text));
        // Exact equality: every value here is the correctly rounded one.
        EXPECT_EQ(TextToNumber(c->text), c->value);
    }
}

template <std::size_t N>
void ExpectValues(const Case (&cases)[N]) {
    ExpectValues(cases, cases + N);
}

// `head`, `count` times `digit`, then `tail`. Built by appending: g++ 12 at -O3 takes a
// literal added in front of a temporary string for an overlapping copy (-Wrestrict).
Text Spelled(const char* head, std::size_t count, char digit, const char* tail = "") {
    Text text = head;
    text.append(count, digit);
    text += tail;
    return text;
}

TEST(TextToNumber, SkipsBlanksTabsAndLineFeedsButNotCarriageReturns) {
    const Case cases[] = {
        {"5", 5},
        {"   5", 5},
        {"\t5", 5},
        {"\n5", 5},
        {" \t\n \n5", 5},
        {"\r5", 0},
        {" \r5", 0},
        {"\0"
         "5"s,
         0},
        {"\f5", 0},
        {"\v5", 0},
        {"5\r\n", 5},
        {"\n&H10", 16},
    };
    ExpectValues(cases);
}

TEST(TextToNumber, DecimalSignAndMantissa) {
    const Case cases[] = {
        {"+3", 3},
        {"-3", -3},
        {"--5", 0},
        {"+-5", 0},
        {"-+5", 0},
        {"- 5", 0},
        {"1 2", 1},
        {"12.5", 12.5},
        {".5", 0.5},
        {"5.", 5},
        {"-.25", -0.25},
        {"1.2.3", 1.2L},
        {"1,000", 1},
        {"0x10", 0},
        {"007", 7},
        {"12abc", 12},
        {"5\0"
         "9"s,
         5},
        {"0.1", 0.1L},
        {"-0.3", -0.3L},
        {"100", 100},
    };
    ExpectValues(cases);
}

TEST(TextToNumber, NoDigitGivesZero) {
    const Case cases[] = {
        {"", 0},   {" ", 0},   {"-", 0},   {"+", 0},   {".", 0},     {"-.", 0},
        {"E5", 0}, {".E5", 0}, {"abc", 0}, {"..5", 0}, {"-&H10", 0}, {"\xFF", 0},
    };
    ExpectValues(cases);
}

TEST(TextToNumber, DecimalExponent) {
    const Case cases[] = {
        {"1E3", 1000}, {"1e+3", 1000},     {"10D2", 1000},    {"10d2", 1000},  {"15E-1", 1.5},
        {"2.5D1", 25}, {"0.0000001E7", 1}, {"5E", 5},         {"5E+", 5},      {"5E-", 5},
        {"5Ex", 5},    {"5e 3", 5},        {"1E00003", 1000}, {"1E3.5", 1000}, {"1E3E2", 1000},
        {"5.E2", 500}, {"-2E-2", -0.02L},  {"1E--3", 1},      {"1E+-3", 1},    {"1F3", 1},
    };
    ExpectValues(cases);
}

TEST(TextToNumber, ExponentMagnitudeIsCappedAt9999) {
    // A long mantissa shows the cap where the value stays in range.
    const Case cases[] = {
        {Spelled("1", 9999, '0', "E-10005"), 1},
        {Spelled("1", 9999, '0', "E-9999"), 1},
        {Spelled("1", 9998, '0', "E-99999999999999999999"), 0.1L},
        {Spelled("0.", 9998, '0', "1E+12345"), 1},
        {Spelled("-0.", 9999, '0', "25E9999"), -0.25L},
    };
    ExpectValues(cases);
}

TEST(TextToNumber, AllZeroDigitsGiveZeroWhateverTheExponent) {
    const Case cases[] = {
        {"0", 0}, {"-0", 0}, {"000.000", 0}, {"0E9999", 0}, {"-0.0E-9999", 0}, {"0E65540", 0},
    };
    ExpectValues(cases);
}

TEST(TextToNumber, HugeAndTinyDecimalMagnitudes) {
    const Case cases[] = {
        {"1E65540", TwoTo127},  // the exponent counts as 9,999
        {"-1E65540", -TwoTo127}, {"1E9999", TwoTo127},
        {"1E4932", TwoTo127},  // magnitude 4,933
        {"10E4931", TwoTo127},   {"0.1E4933", TwoTo127},
        {"-9E4932", -TwoTo127},  {Spelled("1", 4932, '0'), TwoTo127},
        {"1E-5000", 0},          {"-1E-5000", 0},
        {"1E-4934", 0},  // magnitude -4,933
        {"0.01E-4932", 0},       {Spelled("0.", 4933, '0', "1"), 0},
        {"1E-65540", 0},
    };
    ExpectValues(cases);
}

TEST(TextToNumber, UsesTheFirstEighteenSignificantDigitsUnrounded) {
    if (LDBL_MANT_DIG < 64)
        GTEST_SKIP() << "long double has a " << LDBL_MANT_DIG
                     << "-bit significand: 18-digit mantissas are rounded to it";
    const Case cases[] = {
        {"123456789012345678", 123456789012345678.0L},
        {"1234567890123456789", 1234567890123456780.0L},  // the 19th digit is dropped
        {"1234567890123456789012", 1234567890123456780000.0L},
        {"999999999999999999999", 999999999999999999000.0L},  // not rounded up
        {"1.99999999999999999999", 1.99999999999999999L},
        {"0.000123456789012345678999", 0.000123456789012345678L},  // leading zeros do not count
        {"000000000000000000000000012", 12},
        {"100000000000000000000000000001", 1e29L},
        {"-987654321098765432.1E-9", -987654321.098765432L},
        {"123456789012345678E-27", 123456789012345678e-27L},
        {"123456789012345678E27", 123456789012345678e27L},
        {"1E27", 1e27L},
        {"1E-27", 1e-27L},
        {"3E-20", 3e-20L},
        {"7.00000000000000001", 7.00000000000000001L},  // 18 digits
        {"7.000000000000000001", 7},                    // 19 digits: the last is dropped
        {"&H7FFFFFFFFFFFFFFE?", 9223372036854775806.0L},
        {"&HFFFFFFFFFFFFFFFD", -3},
    };
    ExpectValues(cases);
    EXPECT_LT(TextToNumber("1.99999999999999999999"), 2.0L);

    // The dropped digits are not rounded into the value, so this line is area 3, not 4.
    std::int16_t area = 0;
    ToAreaNumber(TextToNumber("3.49999999999999999999"), area);
    EXPECT_EQ(area, 3);
}

TEST(TextToNumber, RadixTable) {
    const Case cases[] = {
        {"&H10", 16},
        {"&h1f", 31},
        {"&H7FFF", 32767},
        {"&H8000", -32768},
        {"&HFFFF", -1},
        {"&H0FFFF", 65535},
        {"&HFFFF&", 65535},
        {"&HFFFF?", 65535},
        {"&H10000", 65536},
        {"&HFFFFFFFF", -1},
        {"&HFFFFFFFF&&", 4294967295.0L},
        {"&O17", 15},
        {"&Q17", 15},
        {"&17", 15},
        {"&18", 1},
        {"&B101", 5},
        {"&B102", 2},
    };
    ExpectValues(cases);
}

TEST(TextToNumber, RadixBaseLetterAndDigits) {
    const Case cases[] = {
        {"&o17", 15}, {"&q17", 15}, {"&b101", 5},   {"&hAbC", 2748}, {"&Hffff", -1},
        {"&", 0},     {"&H", 0},    {"&HG", 0},     {"& 1", 0},      {"&-1", 0},
        {"&O8", 0},   {"&B2", 0},   {"&HZZ", 0},    {"&Z1", 0},      {"&8", 0},
        {"&H1G", 1},  {"&H1 2", 1}, {"&H12.5", 18}, {"&O777", 511},  {"&HFFFFx", -1},
        {"&H-1", 0},  {"&H+1", 0},  {"&&H10", 0},   {"  &H10", 16},  {"\r&H10", 0},
    };
    ExpectValues(cases);
}

TEST(TextToNumber, RadixSuffixesAndSignRules) {
    const Case cases[] = {
        // "?": V unless bit 63 is set.
        {"&HFFFF??", 65535},
        {"&HFFFF???", 65535},
        {"&HFFFFFFFF?", 4294967295.0L},
        {"&H7FFFFFFFFFFFFFFF?", 9223372036854775807.0L},
        {"&H8000000000000000?", 0},
        {"&HFFFFFFFFFFFFFFFF?", 0},
        // A first digit 0: V as signed 64 bits, whatever the suffix.
        {"&H0FFFFFFFF", 4294967295.0L},
        {"&H00000000000000000000FFFF", 65535},  // leading zeros never count against 64 bits
        {"&H0FFFFFFFFFFFFFFFF", -1},
        {"&O0177777", 65535},
        {"&00177777", 65535},
        // 2^32 or more: signed 64 bits.
        {"&H100000000", 4294967296.0L},
        {"&HFFFFFFFFFFFFFFFF", -1},
        {"&H8000000000000000", -9223372036854775807.0L - 1},
        {"&HFFFFFFFF00000000&&", -4294967296.0L},
        // "&&": V.
        {"&H8000&&", 32768},
        {"&HFFFF&&&", 65535},  // the third "&" is not part of the suffix
        // 2^16 to 2^32 - 1: by bit 31, with or without a single "&".
        {"&H7FFFFFFF", 2147483647},
        {"&H80000000", -2147483648.0L},
        {"&H80000000&", -2147483648.0L},
        {"&HFFFFFFFF%", -1},
        // Below 2^16: "&" keeps V, anything else goes by bit 15.
        {"&H8000&", 32768},
        {"&HFFFF%", -1},
        {"&H7FFF%", 32767},
        {"&HFFFF&?", 65535},
        {"&HFFFF?&&", 65535},
        {"&B1111111111111111", -1},
        {"&O177777", -1},
        {"&177777", -1},
    };
    ExpectValues(cases);
}

TEST(TextToNumber, RadixValuesBeyond64BitsGiveZero) {
    const Case cases[] = {
        {"&HFFFFFFFFFFFFFFFF", -1},       {"&H10000000000000000", 0},
        {"&H1FFFFFFFFFFFFFFFF&&", 0},     {"&B" + Text(64, '1'), -1},
        {"&B" + Text(65, '1'), 0},        {"&B1" + Text(64, '0'), 0},
        {"&O1777777777777777777777", -1}, {"&O2000000000000000000000", 0},
        {"&H" + Text(300, '0') + "1", 1}, {"&H" + Text(300, 'F'), 0},
    };
    ExpectValues(cases);
}

// With the double-extended format every decimal magnitude below 4,933 gives a finite, non-zero
// number close to the one written. Where long double is narrower (as narrow as double on some
// platforms), values beyond its range are infinities or 0, and 2^127 still stands for the huge
// ones.
TEST(TextToNumber, RangeFollowsTheLongDoubleFormat) {
#if LDBL_MAX_10_EXP >= 4932
    const long double large = TextToNumber("99E4930");
    ASSERT_TRUE(std::isfinite(large));
    EXPECT_NEAR(large / 9.9e4931L, 1.0L, 1e-17L);
    EXPECT_NEAR(TextToNumber("1E4931") / 1e4931L, 1.0L, 1e-17L);
    EXPECT_NEAR(TextToNumber("-1" + Text(4931, '7')) / -1.77777777777777777778e4931L, 1.0L, 1e-17L);
    EXPECT_NEAR(TextToNumber("1E-4000") / 1e-4000L, 1.0L, 1e-17L);
    EXPECT_NEAR(TextToNumber("0." + Text(4930, '0') + "5") / 5e-4931L, 1.0L, 1e-17L);
    EXPECT_NEAR(TextToNumber("123456789012345678E-4949") / 1.23456789012345678e-4932L, 1.0L, 1e-3L);
    EXPECT_GT(TextToNumber("1E-4932"), 0.0L);
    EXPECT_GT(TextToNumber("1E-4933"), 0.0L);  // magnitude -4,932
#else
    EXPECT_TRUE(std::isinf(TextToNumber("1E" + std::to_string(LDBL_MAX_10_EXP + 1))));
    EXPECT_EQ(TextToNumber("1E" + std::to_string(LDBL_MIN_10_EXP - LDBL_DIG - 2)), 0.0L);
#endif
    EXPECT_EQ(TextToNumber("1E4932"), TwoTo127);
    EXPECT_EQ(TextToNumber("-1E4932"), -TwoTo127);
}

}  // namespace
}  // namespace areaflag::testing
