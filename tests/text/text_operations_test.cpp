// The byte-string operations: comparison, joining, one-byte texts, left parts, trimming and
// upper-casing, all on texts that may hold any byte, NUL included.

#include <gtest/gtest.h>

#include <string>

#include "text/text.h"

namespace areaflag::testing {
namespace {

using namespace std::string_literals;

constexpr FailureSite SomeSite{AreaStoreModule, 7};

// Runs `operation`, which must raise a failure, and gives that failure.
template <typename Operation>
RunStop EndOf(Operation operation) {
    try {
        operation();
    } catch (const RunStop& failure) {
        return failure;
    }
    ADD_FAILURE() << "the operation returned instead of raising a failure";
    return RunStop{};
}

void ExpectFailure(const RunStop& failure, int number) {
    EXPECT_EQ(ExitStatusFor(failure.number), number);
    EXPECT_EQ(FailureLocation(failure.site), FailureLocation(SomeSite));
}

int Sign(int n) {
    return (n > 0) - (n < 0);
}

TEST(CompareText, OrdersByUnsignedBytesThenByLength) {
    struct Case {
        Text left, right;
        int sign;
    };
    const Case cases[] = {
        {"", "", 0},           {"ON", "ON", 0},
        {"OF", "OFF", -1},     {"ON", "ON ", -1},       // a trailing blank counts
        {"on", "ON", 1},                                // case counts
        {"\x80"s, "A", 1},                              // bytes above 127 are large, not negative
        {"\xFF"s, "\x7F"s, 1}, {"", "\0"s, -1},         // NUL is a character like any other
        {"A\0"s, "A", 1},      {"A\0B"s, "A\0C"s, -1},  // comparison goes on past a NUL
        {"A\0B"s, "A\0B"s, 0}, {"B", "AZZZ", 1},  // the first differing byte decides before the
                                                  // length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.left) + " vs " + ::testing::PrintToString(c.right));
        EXPECT_EQ(Sign(CompareText(c.left, c.right)), c.sign);
        EXPECT_EQ(Sign(CompareText(c.right, c.left)), -c.sign);
    }
}

TEST(JoinText, KeepsEveryByteOfBothOperands) {
    EXPECT_EQ(JoinText("A\0"s, "\0B"s, SomeSite), "A\0\0B"s);
    EXPECT_EQ(JoinText("", "xyz", SomeSite), "xyz");
    EXPECT_EQ(JoinText("xyz", "", SomeSite), "xyz");
    EXPECT_EQ(JoinText("", "", SomeSite), "");
}

TEST(JoinText, FailsWithFifteenOnlyBeyondTheLongestText) {
    const Text half(8183, 'a');
    const Text joined = JoinText(half, Text(8183, 'b'), SomeSite);
    ASSERT_EQ(joined.size(), MaxTextLength);
    EXPECT_EQ(joined, half + Text(8183, 'b'));
    EXPECT_EQ(JoinText(Text(MaxTextLength, 'c'), "", SomeSite).size(), MaxTextLength);
    EXPECT_EQ(JoinText("", Text(MaxTextLength, 'c'), SomeSite).size(), MaxTextLength);

    ExpectFailure(EndOf([&] { JoinText(half + "x", half, SomeSite); }), 15);
    ExpectFailure(EndOf([&] { JoinText(half, half + "x", SomeSite); }), 15);
    ExpectFailure(EndOf([&] { JoinText(Text(MaxTextLength, 'c'), "\0"s, SomeSite); }), 15);
}

TEST(JoinText, AChainFailsExactlyWhenTheFinalTextIsTooLong) {
    // Five pieces joined from the left, the way the backup command is built.
    const auto chain = [](std::size_t pathLength) {
        const Text path(pathLength, 'p');
        Text command = JoinText("COPY ", path, SomeSite);
        command = JoinText(command, "\\mwork\\farea.dat ", SomeSite);
        command = JoinText(command, path, SomeSite);
        return JoinText(command, "\\mwork\\farea.001", SomeSite);
    };
    const std::size_t fixed = 5 + 17 + 16;
    const std::size_t longest = (MaxTextLength - fixed) / 2;
    EXPECT_EQ(chain(longest).size(), 2 * longest + fixed);
    ExpectFailure(EndOf([&] { chain(longest + 1); }), 15);
}

TEST(CharText, GivesOneByteForZeroTo255) {
    for (int code : {0, 10, 13, 32, 127, 128, 255}) {
        SCOPED_TRACE(code);
        const Text text = CharText(code, SomeSite);
        ASSERT_EQ(text.size(), 1u);
        EXPECT_EQ(static_cast<unsigned char>(text[0]), code);
    }
}

TEST(CharText, FailsWithFiveOutsideZeroTo255) {
    for (int code : {-1, 256, -32768, 32767}) {
        SCOPED_TRACE(code);
        ExpectFailure(EndOf([&] { CharText(code, SomeSite); }), 5);
    }
}

TEST(TextLength, CountsEveryByte) {
    EXPECT_EQ(TextLength(""), 0);
    EXPECT_EQ(TextLength("A\0B"s), 3);
    EXPECT_EQ(TextLength("\0\0"s), 2);
    EXPECT_EQ(TextLength(Text(MaxTextLength, '\xFF')), 16366);
}

TEST(LeftText, GivesTheFirstNBytesOrTheWholeText) {
    struct Case {
        Text text;
        int n;
        Text left;
    };
    const Case cases[] = {
        {"ABCDEF", 0, ""},
        {"ABCDEF", 2, "AB"},
        {"ABCDEF", 6, "ABCDEF"},
        {"ABCDEF", 40, "ABCDEF"},
        {"", 0, ""},
        {"", 80, ""},
        {"A\0BC"s, 2, "A\0"s},
        {Text(100, 'x'), 80, Text(80, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text) + " n=" + std::to_string(c.n));
        EXPECT_EQ(LeftText(c.text, c.n, SomeSite), c.left);
    }
}

TEST(LeftText, FailsWithFiveForANegativeCount) {
    for (int n : {-1, -32768}) {
        SCOPED_TRACE(n);
        ExpectFailure(EndOf([&] { LeftText("ABC", n, SomeSite); }), 5);
        ExpectFailure(EndOf([&] { LeftText("", n, SomeSite); }), 5);
    }
}

TEST(TrimLeadingSpaces, RemovesOnlyTheRunOfBlanksAtTheStart) {
    struct Case {
        Text text, trimmed;
    };
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"  a b  ", "a b  "},
        {"\t x", "\t x"},     // a tab ends the run
        {" \0 x"s, "\0 x"s},  // so does a NUL
        {"\xFF", "\xFF"},
        {"x", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(TrimLeadingSpaces(c.text), c.trimmed);
    }
}

TEST(TrimAny, RemovesCharactersOfTheSetFromOneEnd) {
    const Text spaceNul = " \0"s;
    struct Case {
        Text text, set, leading, trailing;
    };
    const Case cases[] = {
        {"AB\0"s + Text(38, ' '), spaceNul, "AB\0"s + Text(38, ' '), "AB"},
        {"A\0B"s, spaceNul, "A\0B"s, "A\0B"s},  // an inner NUL stays
        {"\0 \0  \0"s, spaceNul, "", ""},
        {" \0x\0 "s, spaceNul, "x\0 "s, " \0x"s},
        {"\n\nX\n", "\n", "X\n", "\n\nX"},
        {"\r\nX\r\n\r", "\r", "\nX\r\n\r", "\r\nX\r\n"},
        {"\xFE\xFFx\xFF", "\xFF\xFE\xFF", "x\xFF", "\xFE\xFFx"},  // order and repeats do not matter
        {"aAa", "a", "Aa", "aA"},                                 // no case folding
        {"", "\n", "", ""},
        {" AB ", "", " AB ", " AB "},  // an empty set removes nothing
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text) + " set " + ::testing::PrintToString(c.set));
        EXPECT_EQ(TrimLeadingAny(c.text, c.set), c.leading);
        EXPECT_EQ(TrimTrailingAny(c.text, c.set), c.trailing);
    }
}

// What each byte becomes: a-z and the seven letters of the code page's table, nothing else.
unsigned char UpperOf(unsigned char byte) {
    if (byte >= 'a' && byte <= 'z')
        return static_cast<unsigned char>(byte - 32);
    const unsigned char pairs[][2] = {{129, 154}, {130, 144}, {132, 142}, {134, 143},
                                      {135, 128}, {148, 153}, {164, 165}};
    for (const auto& pair : pairs)
        if (pair[0] == byte)
            return pair[1];
    return byte;
}

TEST(UpperCase, MapsEachOfThe256BytesByItself) {
    Text all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const Text upper = UpperCase(all + all);  // twice, so the mapping does not depend on position
    ASSERT_EQ(upper.size(), 512u);
    for (int i = 0; i < 512; ++i) {
        const auto b = static_cast<unsigned char>(i % 256);
        EXPECT_EQ(static_cast<unsigned char>(upper[static_cast<std::size_t>(i)]), UpperOf(b))
            << "byte " << int(b);
    }
}

TEST(UpperCase, ChangesLettersOnlyAndLeavesTheRest) {
    EXPECT_EQ(UpperCase("on"), "ON");
    EXPECT_EQ(UpperCase("Off"), "OFF");
    EXPECT_EQ(UpperCase("ON"), "ON");
    EXPECT_EQ(UpperCase("0123456789"), "0123456789");
    EXPECT_EQ(UpperCase("o\0n"s), "O\0N"s);
    EXPECT_EQ(UpperCase("\x84\x87"), "\x8E\x80");
    EXPECT_EQ(UpperCase("{|}~\x7F"), "{|}~\x7F");  // 123 to 127
    EXPECT_EQ(UpperCase("`@["), "`@[");            // next to the letters
    // Other accented letters of the code page stay: 160, 145, 161..163 and 255.
    EXPECT_EQ(UpperCase("\xA0\x91\xA1\xA2\xA3\xFF"), "\xA0\x91\xA1\xA2\xA3\xFF");
    // Upper-case forms are not mapped back or further.
    EXPECT_EQ(UpperCase("\x9A\x90\x8E\x8F\x80\x99\xA5"), "\x9A\x90\x8E\x8F\x80\x99\xA5");
    EXPECT_EQ(UpperCase(""), "");
}

}  // namespace
}  // namespace areaflag::testing
