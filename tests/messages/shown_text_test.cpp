// The one rule by which names and texts are shown: what can act on a terminal or pass for
// other words never reaches it as it is.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "messages/shown_text.h"

namespace areaflag::testing {
namespace {

// UTF-8 for one code point.
std::string Utf8(char32_t code) {
    std::string bytes;
    if (code < 0x80) {
        bytes += static_cast<char>(code);
    } else if (code < 0x800) {
        bytes += static_cast<char>(0xC0 | (code >> 6));
        bytes += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        bytes += static_cast<char>(0xE0 | (code >> 12));
        bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (code >> 18));
        bytes += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (code & 0x3F));
    }
    return bytes;
}

// In a UTF-8 locale every character that draws nothing is shown by its code, so that a
// name holding one cannot pass for the name without it; characters that draw something
// stay as they are. In any other locale each of their bytes is <HH>.
TEST(ShownTextTest, CharactersThatDrawNothingAreShownByTheirCode) {
    struct Case {
        const char* what;
        char32_t code;
        bool shownByCode;
    };
    const Case cases[] = {
        {"tag: language tag", 0xE0001, true},
        {"tag: latin small a", 0xE0041, true},
        {"tag: cancel tag, the last of the block", 0xE007F, true},
        {"Mongolian vowel separator", 0x180E, true},
        {"combining grapheme joiner", 0x034F, true},
        {"variation selector 16", 0xFE0F, true},
        {"variation selector 17", 0xE0100, true},
        {"Hangul filler", 0x3164, true},
        {"Hangul choseong filler", 0x115F, true},
        {"halfwidth Hangul filler", 0xFFA0, true},
        {"Khmer inherent vowel aq", 0x17B4, true},
        {"Khmer inherent vowel aa", 0x17B5, true},
        {"Braille pattern blank", 0x2800, true},
        {"soft hyphen", 0x00AD, true},
        {"no-break space", 0x00A0, true},
        {"ideographic space", 0x3000, true},
        {"zero width space", 0x200B, true},
        {"right-to-left override", 0x202E, true},
        {"line separator", 0x2028, true},
        {"word joiner", 0x2060, true},
        {"byte order mark", 0xFEFF, true},
        {"interlinear annotation anchor", 0xFFF9, true},
        {"shorthand format letter overlap", 0x1BCA0, true},
        {"Braille pattern dots-1", 0x2801, false},
        {"Arabic number sign, which draws its sign", 0x0600, false},
        {"a with diaeresis", 0x00E4, false},
        {"Hangul syllable ga", 0xAC00, false},
        {"replacement character", 0xFFFD, false},
        {"musical symbol G clef", 0x1D11E, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string character = Utf8(c.code);
        char code[16];
        std::snprintf(code, sizeof code, "<U+%04X>", static_cast<unsigned>(c.code));
        EXPECT_EQ(ShownText("A" + character + "B", TextEncoding::Utf8),
                  "A" + (c.shownByCode ? std::string(code) : character) + "B");
        std::string bytes;
        for (const char byte : character) {
            std::snprintf(code, sizeof code, "<%02X>", static_cast<unsigned char>(byte));
            bytes += code;
        }
        EXPECT_EQ(ShownText("A" + character + "B", TextEncoding::Ascii), "A" + bytes + "B");
        // One unit, so a cut never splits it.
        EXPECT_EQ(ShownUnits(character, TextEncoding::Utf8).size(), 1u);
    }
}

// The rest of the rule: control bytes and DEL as ^X, the three marks as bytes, C1
// controls and malformed UTF-8 as bytes, and the quote as it is in a cell only.
TEST(ShownTextTest, ControlsMarksAndMalformedBytesAreShownAsBytes) {
    struct Case {
        std::string bytes;
        std::string shown;
    };
    const Case cases[] = {
        {std::string("A\0B", 3), "A^@B"},
        {"\x1B[2J\t\r\n", "^[[2J^I^M^J"},
        {"A\x7F", "A^?"},
        {"^[<EF>\"", "<5E>[<3C>EF><22>"},
        {"A\xC2\x9B"
         "2J",
         "A<C2><9B>2J"},
        {"\xC0\xAF", "<C0><AF>"},                  // an overlong "/"
        {"\xED\xA0\x80", "<ED><A0><80>"},          // a surrogate
        {"\xE2\x80", "<E2><80>"},                  // cut short
        {"\xF4\x90\x80\x80", "<F4><90><80><80>"},  // past U+10FFFF
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownText(c.bytes, TextEncoding::Utf8), c.shown) << c.shown;
    std::string cell;
    for (const std::string& unit : ShownCellUnits("\"A\"", TextEncoding::Utf8))
        cell += unit;
    EXPECT_EQ(cell, "\"A\"");
}

}  // namespace
}  // namespace areaflag::testing
