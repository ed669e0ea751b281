#include "text/text.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <limits>

namespace areaflag {

namespace {

// The set is searched by its stored length, so NUL can be a member; an empty set matches nothing
// and trims nothing.
bool InSet(unsigned char byte, const Text& set) {
    return set.find(static_cast<char>(byte)) != Text::npos;
}

}  // namespace

int CompareText(const Text& left, const Text& right) {
    const std::size_t common = std::min(left.size(), right.size());
    // Bytes are compared as unsigned because plain char may be signed, which would put 0x80 before
    // 0x7F.
    for (std::size_t i = 0; i < common; ++i) {
        const auto l = static_cast<unsigned char>(left[i]);
        const auto r = static_cast<unsigned char>(right[i]);
        if (l != r)
            return l < r ? -1 : 1;
    }
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}

Text JoinText(const Text& left, const Text& right, FailureSite site, const Words& words) {
    if (left.size() + right.size() > MaxTextLength)
        RaiseFailure(FailureNumber::TextTooLong, site, words);
    Text joined;
    joined.reserve(left.size() + right.size());
    joined.append(left).append(right);
    return joined;
}

Text CharText(int code, FailureSite site) {
    if (code < 0 || code > 255)
        RaiseFailure(FailureNumber::InvalidArgument, site);
    return Text(1, static_cast<char>(static_cast<unsigned char>(code)));
}

int TextLength(const Text& text) {
    return static_cast<int>(text.size());
}

Text LeftText(const Text& text, int n, FailureSite site) {
    if (n < 0)
        RaiseFailure(FailureNumber::InvalidArgument, site);
    // The negative check must come first: converted to size_t, -1 would become a huge count and
    // return the whole text.
    return text.substr(0, std::min(text.size(), static_cast<std::size_t>(n)));
}

Text TrimLeadingSpaces(const Text& text) {
    // Only the space character counts here, not tabs; a text of spaces alone gives an empty one.
    const std::size_t first = text.find_first_not_of(' ');
    return first == Text::npos ? Text() : text.substr(first);
}

Text TrimLeadingAny(const Text& text, const Text& set) {
    std::size_t first = 0;
    while (first < text.size() && InSet(static_cast<unsigned char>(text[first]), set))
        ++first;
    return text.substr(first);
}

Text TrimTrailingAny(const Text& text, const Text& set) {
    // `end` is one past the last byte kept, so reaching 0 means the whole text was in the set.
    std::size_t end = text.size();
    while (end > 0 && InSet(static_cast<unsigned char>(text[end - 1]), set))
        --end;
    return text.substr(0, end);
}

Text UpperCase(const Text& text) {
    Text upper(text);
    for (char& c : upper) {
        const auto b = static_cast<unsigned char>(c);
        auto u = static_cast<unsigned char>(AsciiUpper(c));
        // AsciiUpper changes only a-z, so an unchanged byte may still be one of the accented
        // letters in the table. 0x81 becomes 0x9A, while a lower-case letter without an entry,
        // such as 0x85, stays as it is.
        if (u == b) {
            switch (b) {
                case 0x81:
                    u = 0x9A;
                    break;  // u umlaut
                case 0x82:
                    u = 0x90;
                    break;  // e acute
                case 0x84:
                    u = 0x8E;
                    break;  // a umlaut
                case 0x86:
                    u = 0x8F;
                    break;  // a ring
                case 0x87:
                    u = 0x80;
                    break;  // c cedilla
                case 0x94:
                    u = 0x99;
                    break;  // o umlaut
                case 0xA4:
                    u = 0xA5;
                    break;  // n tilde
                default:
                    break;
            }
        }
        c = static_cast<char>(u);
    }
    return upper;
}

// Leaves bytes from 0x80 on alone, unlike UpperCase.
Text AsciiUpperCase(const Text& text) {
    Text upper(text);
    for (char& c : upper)
        c = AsciiUpper(c);
    return upper;
}

// TextToNumber: the number a text writes, in decimal form ("-12.5E3") or radix form ("&HFF").
//
// The value is computed in long double. With the x87 double-extended format (64-bit
// significand, 15-bit exponent) every 18-digit mantissa and every 64-bit radix value is exact,
// and a decimal value whose power of ten lies within 10^27 either way is correctly rounded.
// Where long double is narrower (LDBL_MANT_DIG < 64, e.g. where it is the same as double), the
// same steps run, but the mantissa and the radix values are rounded to that precision, and a
// decimal value beyond the type's range becomes an infinity or 0 instead of a finite number.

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

// ToAreaNumber: a number rounded half to even, stored only when it fits 16 bits signed.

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
