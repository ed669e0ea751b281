// TextToNumber: the number a text writes, in decimal form ("-12.5E3") or radix form ("&HFF").
//
// The value is computed in long double. With the x87 double-extended format (64-bit
// significand, 15-bit exponent) every 18-digit mantissa and every 64-bit radix value is exact,
// and a decimal value whose power of ten lies within 10^27 either way is correctly rounded.
// Where long double is narrower (LDBL_MANT_DIG < 64, e.g. where it is the same as double), the
// same steps run, but the mantissa and the radix values are rounded to that precision, and a
// decimal value beyond the type's range becomes an infinity or 0 instead of a finite number.

#include <cfloat>
#include <cstdint>
#include <limits>

#include "text/text.h"

namespace areaflag {

namespace {

// Only this many significant digits of a decimal mantissa are used; they fit in 64 bits.
constexpr int KeptDigits = 18;
// Larger exponents count as this one.
constexpr int MaxExponent = 9999;
// Decimal magnitudes from which the value is fixed: 2^127 with the sign above, 0 below.
constexpr long long HugeMagnitude = 4933;
constexpr long double HugeValue = 0x1p127L;
// 10^0 to 10^27 are exact in double-extended precision (5^27 < 2^64); larger powers are built
// in steps of 10^28.
constexpr int LargeStep = 28;

constexpr std::uint64_t Bit63 = std::uint64_t{1} << 63;
constexpr std::uint64_t TwoTo16 = std::uint64_t{1} << 16;
constexpr std::uint64_t TwoTo32 = std::uint64_t{1} << 32;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A cursor over the text; Peek gives NUL past the end, which no rule treats as a number part.
struct Reader {
    const Text& text;
    std::size_t pos = 0;

    bool AtEnd() const { return pos >= text.size(); }
    char Peek() const { return AtEnd() ? '\0' : text[pos]; }
    bool Take(char c) {
        if (AtEnd() || text[pos] != c)
            return false;
        ++pos;
        return true;
    }
};

// 10^(28 * 2^i), each correctly rounded by the compiler. Where long double has a smaller range,
// those beyond it are infinities, which is what any decimal value of that size becomes there.
#if LDBL_MAX_10_EXP >= 3584
constexpr long double LargePowers[] = {1e28L,  1e56L,  1e112L,  1e224L,
                                       1e448L, 1e896L, 1e1792L, 1e3584L};
#else
constexpr long double Infinity = std::numeric_limits<long double>::infinity();
constexpr long double LargePowers[] = {1e28L,    1e56L,    1e112L,   1e224L,
                                       Infinity, Infinity, Infinity, Infinity};
#endif

// 10^n for 0 <= n < 7168: exact up to 10^27; beyond, 10^(n mod 28) times a product of large
// powers, a few roundings in all.
long double PowerOfTen(int n) {
    long double power = 1.0L;
    for (int i = 0; i < n % LargeStep; ++i)
        power *= 10.0L;
    int large = n / LargeStep;
    for (long double factor : LargePowers) {
        if (large == 0)
            break;
        if (large & 1)
            power *= factor;
        large >>= 1;
    }
    return power;
}

// mantissa * 10^scale. Scale factors that would leave the range of long double are applied
// in two steps, so a value near the smallest magnitudes does not become 0 on the way.
long double Scale(std::uint64_t mantissa, long long scale) {
    const auto value = static_cast<long double>(mantissa);
    if (scale >= 0)
        return value * PowerOfTen(static_cast<int>(scale));
    long long down = -scale;
    constexpr int Step = 4000;
    if (down <= Step)
        return value / PowerOfTen(static_cast<int>(down));
    return value / PowerOfTen(Step) / PowerOfTen(static_cast<int>(down - Step));
}

long double ReadDecimalForm(Reader& in) {
    bool negative = false;
    if (in.Take('-'))
        negative = true;
    else
        in.Take('+');

    std::uint64_t mantissa = 0;
    int kept = 0;             // significant digits gathered into mantissa
    long long magnitude = 0;  // the decimal magnitude before the exponent
    bool anyDigit = false;
    bool significant = false;  // a non-zero digit has been seen
    bool afterPoint = false;
    for (;; ++in.pos) {
        const char c = in.Peek();
        if (c == '.' && !afterPoint) {
            afterPoint = true;
            continue;
        }
        if (!IsDigit(c))
            break;
        anyDigit = true;
        if (c == '0' && !significant) {
            if (afterPoint)
                --magnitude;  // a zero between the point and the first digit
            continue;
        }
        significant = true;
        if (!afterPoint)
            ++magnitude;
        if (kept < KeptDigits) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            ++kept;
        }
    }
    if (!anyDigit)
        return 0.0L;

    const char letter = in.Peek();
    if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
        ++in.pos;
        bool negativeExponent = false;
        if (in.Take('-'))
            negativeExponent = true;
        else
            in.Take('+');
        int exponent = 0;
        while (IsDigit(in.Peek())) {
            exponent = exponent * 10 + (in.Peek() - '0');
            if (exponent > MaxExponent)
                exponent = MaxExponent;
            ++in.pos;
        }
        magnitude += negativeExponent ? -exponent : exponent;
    }

    if (!significant)
        return 0.0L;
    if (magnitude <= -HugeMagnitude)
        return 0.0L;
    const long double value =
        magnitude >= HugeMagnitude ? HugeValue : Scale(mantissa, magnitude - kept);
    return negative ? -value : value;
}

// The value of a radix digit, or 36 for a character that is none in any base.
int DigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    return 36;
}

enum class RadixSuffix { None, Percent, Ampersand, TwoAmpersands, Question };

// Called with the reader on the "&".
long double ReadRadixForm(Reader& in) {
    ++in.pos;
    int base = 8;
    switch (in.Peek()) {
        case 'H':
        case 'h':
            base = 16;
            ++in.pos;
            break;
        case 'O':
        case 'o':
        case 'Q':
        case 'q':
            ++in.pos;
            break;
        case 'B':
        case 'b':
            base = 2;
            ++in.pos;
            break;
        default:
            break;  // base 8; the character is not used up
    }

    if (DigitValue(in.Peek()) >= base)
        return 0.0L;
    const bool leadingZero = in.Peek() == '0';
    std::uint64_t v = 0;
    const auto ubase = static_cast<std::uint64_t>(base);
    while (DigitValue(in.Peek()) < base) {
        const auto digit = static_cast<std::uint64_t>(DigitValue(in.Peek()));
        if (v > (std::numeric_limits<std::uint64_t>::max() - digit) / ubase)
            return 0.0L;
        v = v * ubase + digit;
        ++in.pos;
    }

    RadixSuffix suffix = RadixSuffix::None;
    if (in.Take('%')) {
        suffix = RadixSuffix::Percent;
    } else if (in.Take('&')) {
        suffix = in.Take('&') ? RadixSuffix::TwoAmpersands : RadixSuffix::Ampersand;
    } else if (in.Take('?')) {
        suffix = RadixSuffix::Question;
        in.Take('?');
        in.Take('?');
    }

    const auto asSigned = static_cast<std::int64_t>(v);  // two's complement since C++20
    if (suffix == RadixSuffix::Question)
        return (v & Bit63) ? 0.0L : static_cast<long double>(v);
    if (leadingZero || v >= TwoTo32)
        return static_cast<long double>(asSigned);
    if (suffix == RadixSuffix::TwoAmpersands)
        return static_cast<long double>(v);
    if (v >= TwoTo16) {
        return (v & (TwoTo32 >> 1)) ? static_cast<long double>(asSigned - (std::int64_t{1} << 32))
                                    : static_cast<long double>(v);
    }
    if (suffix == RadixSuffix::Ampersand)
        return static_cast<long double>(v);
    return (v & (TwoTo16 >> 1)) ? static_cast<long double>(asSigned - (std::int64_t{1} << 16))
                                : static_cast<long double>(v);
}

long double ReadNumber(Reader& in) {
    while (!in.AtEnd() && (in.Peek() == ' ' || in.Peek() == '\t' || in.Peek() == '\n'))
        ++in.pos;
    if (in.Peek() == '&')
        return ReadRadixForm(in);
    return ReadDecimalForm(in);
}

}  // namespace

long double TextToNumber(const Text& text) {
    Reader in{text};
    return ReadNumber(in);
}

std::size_t NumberTextEnd(const Text& text) {
    Reader in{text};
    ReadNumber(in);
    return in.pos;
}

}  // namespace areaflag
