#include "platform/posix/glyphs_cp437.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdint>
#include <cstring>

namespace areaflag::platform {

namespace {

// The Unicode code point of each code page 437 glyph. 0 is shown as a blank, 1-31 and
// 127 as the picture glyphs of the text-mode character set.
constexpr std::uint16_t CodePage437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

void AppendUtf8(std::string& out, std::uint32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// Printable ASCII (32 to 126) is itself in either set; it is nearly all a run prints.
bool StandsForItself(unsigned char byte) {
    return static_cast<unsigned char>(byte - 32) < 95;
}

// Whether all eight bytes of `word` stand for themselves: in every byte, subtracting 32
// borrows into its top bit only for a byte below 32 (the top bit of ~word keeps a byte of
// 128 or more out of that test), and adding 1 or the byte itself sets its top bit for a
// byte from 127 on. A carry between bytes can only flag a word too many, which is then
// looked at byte by byte.
bool EightStandForThemselves(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t tops = 0x8080808080808080ULL;
    const std::uint64_t below32 = (word - ones * 32) & ~word & tops;
    const std::uint64_t from127 = ((word + ones) | word) & tops;
    return (below32 | from127) == 0;
}

// Whether every one of `count` bytes stands for itself; may say no for a run that does
// (see EightStandForThemselves), never yes for one that does not.
bool AllStandForThemselves(const unsigned char* bytes, std::size_t count) {
    if (count < 8) {
        if (count < 4) {
            for (std::size_t i = 0; i < count; ++i) {
                if (!StandsForItself(bytes[i]))
                    return false;
            }
            return true;
        }
        // Four to seven: the first four and the last four (overlapping) make one word.
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        std::memcpy(&first, bytes, 4);
        std::memcpy(&last, bytes + count - 4, 4);
        return EightStandForThemselves(std::uint64_t{first} | std::uint64_t{last} << 32);
    }
    // Eight at a time; the last eight overlap the ones before them when the count is no
    // multiple of eight.
    std::uint64_t word = 0;
    bool plain = true;
    for (std::size_t at = 0; at + 8 <= count; at += 8) {
        std::memcpy(&word, bytes + at, 8);
        plain &= EightStandForThemselves(word);
    }
    std::memcpy(&word, bytes + count - 8, 8);
    return plain && EightStandForThemselves(word);
}

}  // namespace

void AppendGlyph(std::string& out, unsigned char byte, GlyphSet set) {
    if (StandsForItself(byte)) {
        out += static_cast<char>(byte);
    } else if (set == GlyphSet::Utf8) {
        AppendUtf8(out, CodePage437[byte]);
    } else if (byte == 0) {
        out += ' ';
    } else {
        out += '?';
    }
}

namespace {

// A run with bytes that stand for something else: the plain stretches between them
// appended whole, the others one by one.
void AppendMixedGlyphs(std::string& out, const unsigned char* bytes, std::size_t count,
                       GlyphSet set) {
    const unsigned char* end = bytes + count;
    while (bytes != end) {
        const unsigned char* plain = bytes;
        std::uint64_t word = 0;
        while (end - plain >= 8 && (std::memcpy(&word, plain, 8), EightStandForThemselves(word)))
            plain += 8;
        while (plain != end && StandsForItself(*plain))
            ++plain;
        out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(plain - bytes));
        if (plain == end)
            break;
        AppendGlyph(out, *plain, set);
        bytes = plain + 1;
    }
}

}  // namespace

void AppendGlyphs(std::string& out, const unsigned char* bytes, std::size_t count, GlyphSet set) {
    // Nearly every run stands for itself whole: appended as it is in one go.
    if (AllStandForThemselves(bytes, count)) {
        out.append(reinterpret_cast<const char*>(bytes), count);
        return;
    }
    AppendMixedGlyphs(out, bytes, count, set);
}

GlyphSet GlyphSetOfLocale() {
    // Ask the C library what the environment's locale encodes, in a locale object of its
    // own: the program's locale stays as it is, and the character type's data, loaded for
    // the question, is unmapped again with the object (a locale set for the program would
    // stay loaded through the whole run).
    const locale_t environment = newlocale(LC_CTYPE_MASK, "", locale_t{});
    if (environment == locale_t{})
        return GlyphSet::Ascii;
    const char* codeset = nl_langinfo_l(CODESET, environment);
    const bool utf8 = codeset != nullptr &&
                      (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    freelocale(environment);
    return utf8 ? GlyphSet::Utf8 : GlyphSet::Ascii;
}

}  // namespace areaflag::platform
