// The text operations on arbitrary texts: no result is ever longer than MaxTextLength,
// failures come exactly where the length and argument rules put them, and each result is
// checked against what the operation's rule says of it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "text/text.h"

namespace {

using namespace areaflag;
using areaflag::fuzz::InputReader;

// Handed to the operations that can fail; FailureOf then requires the failure to carry this same
// location.
constexpr FailureSite TestSite{MainModule, 77};
constexpr int TextTooLong = 15;
constexpr int InvalidArgument = 5;

// Reduces a comparison result to -1, 0 or 1, since std::string::compare fixes only the sign of its
// result and not its size.
int Sign(int n) {
    return (n > 0) - (n < 0);
}

bool InSet(char c, const Text& set) {
    for (char member : set) {
        if (member == c)
            return true;
    }
    return false;
}

// The failure an operation raised, or 0 when it returned.
template <typename Operation>
int FailureOf(Operation operation) {
    try {
        operation();
    } catch (const RunStop& failure) {
        // A stop that is a message is not a numbered failure, so it must not reach the mapping to
        // an exit status below.
        FUZZ_REQUIRE(!failure.IsMessage());
        FUZZ_REQUIRE(FailureLocation(failure.site) == FailureLocation(TestSite));
        return ExitStatusFor(failure.number);
    }
    return 0;
}

// Expected upper case of one byte: a to z move down by 32, the listed pairs map first to second,
// and every other byte stays as it is. So 0x81 gives 0x9A, while 0x9A gives itself.
unsigned char UpperOf(unsigned char byte) {
    if (byte >= 'a' && byte <= 'z')
        return static_cast<unsigned char>(byte - 32);
    static constexpr unsigned char accented[][2] = {{0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E},
                                                    {0x86, 0x8F}, {0x87, 0x80}, {0x94, 0x99},
                                                    {0xA4, 0xA5}};
    for (const auto& pair : accented) {
        if (pair[0] == byte)
            return pair[1];
    }
    return byte;
}

void CheckCompare(const Text& left, const Text& right) {
    const int order = CompareText(left, right);
    FUZZ_REQUIRE((order == 0) == (left == right));
    FUZZ_REQUIRE(Sign(order) == -Sign(CompareText(right, left)));
    // std::string orders by unsigned bytes, the shorter prefix first.
    FUZZ_REQUIRE(Sign(order) == Sign(left.compare(right)));
    FUZZ_REQUIRE(CompareText(left, left) == 0);
}

void CheckJoin(const Text& left, const Text& right) {
    Text joined;
    const int failure = FailureOf([&] { joined = JoinText(left, right, TestSite); });
    // Each side alone fits, but the sum can reach twice MaxTextLength. A sum of exactly
    // MaxTextLength must still succeed.
    if (left.size() + right.size() > MaxTextLength) {
        FUZZ_REQUIRE(failure == TextTooLong);
    } else {
        FUZZ_REQUIRE(failure == 0);
        FUZZ_REQUIRE(joined == left + right);
        FUZZ_REQUIRE(joined.size() <= MaxTextLength);
    }
}

void CheckTrims(const Text& text, const Text& set) {
    const Text leading = TrimLeadingAny(text, set);
    const std::size_t cut = text.size() - leading.size();
    // If the result were longer than the text, cut would have wrapped round to a huge value; this
    // check stops the run before cut is used as a position.
    FUZZ_REQUIRE(leading.size() <= text.size());
    FUZZ_REQUIRE(text.compare(cut, Text::npos, leading) == 0);
    for (std::size_t i = 0; i < cut; ++i)
        FUZZ_REQUIRE(InSet(text[i], set));
    // The trim must also go far enough: with text "aab" and set "a", cut is 2 and "b" remains,
    // while a result of "ab" would fail here.
    FUZZ_REQUIRE(leading.empty() || !InSet(leading.front(), set));

    const Text trailing = TrimTrailingAny(text, set);
    FUZZ_REQUIRE(trailing.size() <= text.size());
    FUZZ_REQUIRE(text.compare(0, trailing.size(), trailing) == 0);
    for (std::size_t i = trailing.size(); i < text.size(); ++i)
        FUZZ_REQUIRE(InSet(text[i], set));
    FUZZ_REQUIRE(trailing.empty() || !InSet(trailing.back(), set));

    // The order and repetition of the set's bytes make no difference.
    const Text reversed(set.rbegin(), set.rend());
    // For the set "ab" this passes "baab", which has the same members in another order and each
    // one twice.
    FUZZ_REQUIRE(TrimLeadingAny(text, reversed + set) == leading);
    FUZZ_REQUIRE(TrimTrailingAny(text, reversed + set) == trailing);

    const Text spaces = TrimLeadingSpaces(text);
    FUZZ_REQUIRE(spaces == TrimLeadingAny(text, " "));
}

void CheckUpperCase(const Text& text) {
    const Text upper = UpperCase(text);
    FUZZ_REQUIRE(upper.size() == text.size());
    // Both sides are compared as unsigned char, because plain char may be signed and bytes from
    // 0x80 up would then be negative.
    for (std::size_t i = 0; i < text.size(); ++i)
        FUZZ_REQUIRE(static_cast<unsigned char>(upper[i]) ==
                     UpperOf(static_cast<unsigned char>(text[i])));
}

void CheckLeftAndChar(const Text& text, std::int16_t n) {
    FUZZ_REQUIRE(TextLength(text) == static_cast<int>(text.size()));
    Text left;
    const int leftFailure = FailureOf([&] { left = LeftText(text, n, TestSite); });
    if (n < 0) {
        FUZZ_REQUIRE(leftFailure == InvalidArgument);
    } else {
        FUZZ_REQUIRE(leftFailure == 0);
        // A count beyond the end gives the whole text, as substr does. The cast is sound because
        // negative n took the other branch.
        FUZZ_REQUIRE(left == text.substr(0, static_cast<std::size_t>(n)));
    }

    Text one;
    const int charFailure = FailureOf([&] { one = CharText(n, TestSite); });
    if (n < 0 || n > 255) {
        FUZZ_REQUIRE(charFailure == InvalidArgument);
    } else {
        FUZZ_REQUIRE(charFailure == 0);
        // For n = 0 the result must be one NUL byte, not an empty text.
        FUZZ_REQUIRE(one.size() == 1 && static_cast<unsigned char>(one[0]) == n);
    }
}

Text AtMostMaxLength(Text text) {
    if (text.size() > MaxTextLength)
        text.resize(MaxTextLength);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputReader in{data, size};
    const auto n = static_cast<std::int16_t>(in.Word());
    const std::size_t leftLength = in.Word();
    // A length beyond the remaining input takes all of it and leaves right empty. Bytes cut off
    // here are already consumed, so they do not move into right.
    const Text left = AtMostMaxLength(in.Bytes(leftLength));
    const Text right = AtMostMaxLength(in.Rest());

    CheckCompare(left, right);
    CheckJoin(left, right);
    // An empty right gives an empty set, and then the trims must return the text unchanged.
    CheckTrims(left, right.substr(0, 8));
    CheckUpperCase(left);
    CheckLeftAndChar(left, n);
    return 0;
}
