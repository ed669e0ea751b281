// ToAreaNumber: rounding half to even, storing only what fits 16 bits signed; and the whole way
// from a configuration line's text to an area number.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "text/text.h"

namespace areaflag::testing {
namespace {

// The smallest positive value a long double can hold: not zero, yet it must still round to 0 from
// either side.
constexpr long double Tiny = std::numeric_limits<long double>::denorm_min();
constexpr long double Largest = std::numeric_limits<long double>::max();

// A value no case stores, so that "left as it was" can be seen.
constexpr std::int16_t Untouched = 4321;

// Turns "was anything written" into a value to compare: the variable starts as Untouched, and
// finding that number afterwards means nothing was stored. A number that rounds to 4321 would look
// the same as a refused one, so no case may use one.
std::optional<std::int16_t> Stored(long double number) {
    std::int16_t area = Untouched;
    ToAreaNumber(number, area);
    if (area == Untouched)
        return std::nullopt;
    return area;
}

TEST(ToAreaNumber, RoundsToNearestAndHalfwayToEven) {
    struct Case {
        long double number;
        std::int16_t area;
    };
    // A tie goes to the even neighbour: 2.5 lies between 2 and 3 and gives 2, 3.5 gives 4. The
    // range is judged after rounding, so -32768.5 is accepted because its even neighbour, -32768,
    // still fits.
    const Case cases[] = {
        {2.5L, 2},
        {3.5L, 4},
        {-2.5L, -2},
        {0.5L, 0},
        {6.5L, 6},
        {7.5L, 8},
        {1.5L, 2},
        {-1.5L, -2},
        {-0.4L, 0},
        {-0.5L, 0},
        {0.4L, 0},
        {-0.6L, -1},
        {2.4L, 2},
        {2.6L, 3},
        {0.0L, 0},
        {-0.0L, 0},
        {5.0L, 5},
        {-7.0L, -7},
        {Tiny, 0},
        {-Tiny, 0},
        {32767.4L, 32767},
        {32766.5L, 32766},
        {32767.0L, 32767},
        {-32768.5L, -32768},
        {-32768.4L, -32768},
        {-32767.5L, -32768},
        {-32768.0L, -32768},
        {-32766.5L, -32766},
        // The neighbours of halfway cases round away from them.
        {std::nextafter(0.5L, 0.0L), 0},
        {std::nextafter(0.5L, 1.0L), 1},
        {std::nextafter(2.5L, 3.0L), 3},
        {std::nextafter(3.5L, 3.0L), 3},
        {std::nextafter(-0.5L, -1.0L), -1},
        {std::nextafter(-2.5L, -2.0L), -2},
        {std::nextafter(32767.5L, 0.0L), 32767},
    };
    for (const Case& c : cases) {
        // Only the label is narrowed to double; the check below uses the full number. Where long
        // double is wider, a neighbour of 0.5 can therefore be labelled as 0.5 itself.
        SCOPED_TRACE(::testing::PrintToString(static_cast<double>(c.number)));
        EXPECT_EQ(Stored(c.number), std::optional<std::int16_t>(c.area));
    }
}

// The two ends are not symmetrical: 32767.5 ties to the even 32768, which is too large, while
// -32768.5 ties to -32768 and fits. On the negative side refusal starts just past the tie, as with
// -32768.6, which rounds to -32769.
TEST(ToAreaNumber, StoresNothingOutsideTheSixteenBitRange) {
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double cases[] = {
        32767.5L,
        32768.0L,
        40000.0L,
        1e5L,
        65535.0L,
        -32769.0L,
        -32768.6L,
        -40000.0L,
        0x1p127L,
        -0x1p127L,
        Largest,
        -Largest,
        inf,
        -inf,
        std::numeric_limits<long double>::quiet_NaN(),
        std::nextafter(32767.5L, 40000.0L),
        std::nextafter(-32768.5L, -40000.0L),
    };
    for (long double number : cases) {
        SCOPED_TRACE(::testing::PrintToString(static_cast<double>(number)));
        EXPECT_EQ(Stored(number), std::nullopt);
    }
}

// One variable goes through all three calls, so the last refusal must keep the -1 stored just
// before it, not the 17 it began with.
TEST(ToAreaNumber, LeavesThePreviousValueInPlace) {
    std::int16_t area = 17;
    ToAreaNumber(40000.0L, area);
    EXPECT_EQ(area, 17);
    ToAreaNumber(-1.0L, area);
    EXPECT_EQ(area, -1);
    ToAreaNumber(1e5L, area);
    EXPECT_EQ(area, -1);
}

// Text without a number is expected to store 0, which differs from storing nothing. Hexadecimal
// depends on how it is written: "&HFFFF" gives -1, whereas a leading zero or a trailing "&" makes
// a number too large to store.
TEST(TextToAreaNumber, ConfigurationLinesGiveTheseAreaNumbers) {
    struct Case {
        Text line;
        std::optional<std::int16_t> area;  // nullopt: the variable keeps its value
    };
    const Case cases[] = {
        {"5", 5},
        {" 12abc", 12},
        {"7.5", 8},
        {"6.5", 6},
        {"32767.4", 32767},
        {"-32768.5", -32768},
        {"1E-3", 0},
        {"abc", 0},
        {"", 0},
        {"\r", 0},
        {"&H7FFF", 32767},
        {"&HFFFF", -1},
        {"&H8000", -32768},
        {"32767.5", std::nullopt},
        {"40000", std::nullopt},
        {"1E5", std::nullopt},
        {"&H0FFFF", std::nullopt},
        {"&HFFFF&", std::nullopt},
        {"1E5000", std::nullopt},
        {"-1E5000", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.line));
        // Comparing optionals checks both outcomes at once: a stored 0 is not equal to nullopt.
        EXPECT_EQ(Stored(TextToNumber(c.line)), c.area);
    }
}

}  // namespace
}  // namespace areaflag::testing
