/*
 * Makes bytes from outside fit to print by splitting them into units, each one character or one
 * escape such as "^J" or "<5E>". ShownText, ShownCellUnits, ShownCut and Quoted all rest on Units,
 * so they agree on what is escaped. Cutting counts units and not bytes, so it cannot split an
 * escape or a UTF-8 character.
 */
#include "messages/shown_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

namespace areaflag {

namespace {

std::string HexByte(unsigned char byte) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "<%02X>", byte);
    return hex;
}

// The code point of a well-formed UTF-8 sequence at `at` and its length; length 0 for
// none (a stray byte, an overlong form, a surrogate, past U+10FFFF).
struct Utf8Character {
    std::uint32_t code = 0;
    std::size_t length = 0;
};

// `at` must lie inside the text. Each early return hands back the untouched result, whose length 0
// tells the caller that no character was found.
Utf8Character Utf8At(const std::string& text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    Utf8Character character;
    std::size_t length = 0;
    std::uint32_t code = 0;
    // C0 and C1 are left out because they could only start overlong two-byte forms, so the check
    // further down needs to cover only lengths 3 and 4. Leads above F4 would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return character;
    }
    if (at + length > text.size())
        return character;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0u) != 0x80u)
            return character;
        // Each following byte adds six bits: E2 82 AC starts as 2, becomes 82 and ends as 20AC,
        // all in hex.
        code = (code << 6) | (next & 0x3Fu);
    }
    // Three bytes are needed only from U+0800 and four only from U+10000; a smaller code has a
    // shorter form and is refused.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || surrogate || code > 0x10FFFF)
        return character;
    character.code = code;
    character.length = length;
    return character;
}

// Both ends belong to the range.
struct CodeRange {
    std::uint32_t first;
    std::uint32_t last;
};

// The characters that draw nothing a reader can see: those that turn, join or hide the
// text around them, select a variant, fill or blank. Made from Unicode's data files.
constexpr CodeRange InvisibleCharacters[] = {
#include "messages/invisible_characters.inc"
};

bool IsInvisible(std::uint32_t code) {
    // Finds the first range that starts after `code`; only the one before it can hold the code.
    // This needs the table sorted by `first` and free of overlaps. When no range starts at or
    // below the code, there is none before it to look at.
    const auto after = std::upper_bound(
        std::begin(InvisibleCharacters), std::end(InvisibleCharacters), code,
        [](std::uint32_t value, const CodeRange& range) { return value < range.first; });
    return after != std::begin(InvisibleCharacters) && code <= std::prev(after)->last;
}

std::string CodeOf(std::uint32_t code) {
    char shown[16];
    std::snprintf(shown, sizeof shown, "<U+%04X>", static_cast<unsigned>(code));
    return shown;
}

// Escaped turns a double quote into "<22>", so that it cannot pass for the closing mark in Quoted.
enum class QuoteMark { Escaped, AsItIs };

std::vector<std::string> Units(const std::string& bytes, TextEncoding encoding, QuoteMark quote) {
    std::vector<std::string> units;
    // Every unit uses up at least one byte, so there are never more units than bytes.
    units.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte < 0x20) {
            // Caret notation: a line feed, 0x0A, becomes "^J" and an escape, 0x1B, becomes "^[".
            units.push_back(std::string{'^', static_cast<char>(byte + 0x40)});
        } else if (byte == 0x7F) {
            units.emplace_back("^?");
        } else if (byte == '^' || byte == '<' || (byte == '"' && quote == QuoteMark::Escaped)) {
            // These bytes begin the escapes themselves. A name that really holds "^J" shows as
            // "<5E>J" and so differs from a line feed.
            units.push_back(HexByte(byte));
        } else if (byte < 0x80) {
            units.emplace_back(1, static_cast<char>(byte));
        } else if (const Utf8Character character =
                       encoding == TextEncoding::Utf8 ? Utf8At(bytes, at) : Utf8Character{};
                   character.length > 0 && character.code >= 0xA0) {
            if (IsInvisible(character.code))
                units.push_back(CodeOf(character.code));
            else
                units.push_back(bytes.substr(at, character.length));
            // Steps over the whole character; the `continue` then skips the one-byte step at the
            // end of the loop.
            at += character.length;
            continue;
        } else {
            // Takes bytes from 0x80 up that are not shown as UTF-8, one at a time. U+0080 to
            // U+009F are control characters and land here too: C2 85 shows as "<C2><85>".
            units.push_back(HexByte(byte));
        }
        ++at;
    }
    return units;
}

std::string Joined(const std::vector<std::string>& units) {
    std::string shown;
    for (const std::string& unit : units)
        shown += unit;
    return shown;
}

}  // namespace

std::vector<std::string> ShownUnits(const std::string& bytes, TextEncoding encoding) {
    return Units(bytes, encoding, QuoteMark::Escaped);
}

std::string ShownText(const std::string& bytes, TextEncoding encoding) {
    return Joined(ShownUnits(bytes, encoding));
}

std::vector<std::string> ShownCellUnits(const std::string& bytes, TextEncoding encoding) {
    return Units(bytes, encoding, QuoteMark::AsItIs);
}

std::string ShownCut(const std::string& bytes, TextEncoding encoding) {
    const std::vector<std::string> units = ShownUnits(bytes, encoding);
    // The dots take three places, so cutting a text of up to this length would save nothing.
    if (units.size() <= LongestShownUnits + 3)
        return ShownText(bytes, encoding);
    // A quarter from the start, the rest from the end, where a path names its file.
    constexpr std::size_t Head = LongestShownUnits / 4;
    // Taken as the remainder, so that Head and Tail add up to the limit even when the quarter is
    // rounded down. A limit of 50 would give 12 and 38.
    constexpr std::size_t Tail = LongestShownUnits - Head;
    std::string shown;
    for (std::size_t i = 0; i < Head; ++i)
        shown += units[i];
    shown += "...";
    // The check above ensures that the tail starts more than three units past the head, so no unit
    // is shown twice.
    for (std::size_t i = units.size() - Tail; i < units.size(); ++i)
        shown += units[i];
    return shown;
}

std::string Quoted(const std::string& bytes, TextEncoding encoding) {
    // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) about a literal
    // joined in front of a string.
    std::string quoted(1, '"');
    quoted += ShownCut(bytes, encoding);
    quoted += '"';
    // Must stay the same test as in ShownCut, or the length would appear on uncut text or be
    // missing from cut text. The number counts the raw bytes, not the units shown.
    if (ShownUnits(bytes, encoding).size() > LongestShownUnits + 3) {
        quoted += " (";
        quoted += std::to_string(bytes.size());
        quoted += " bytes)";
    }
    return quoted;
}

}  // namespace areaflag
