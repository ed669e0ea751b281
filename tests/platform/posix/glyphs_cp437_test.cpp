// Runs of screen bytes spelled for the terminal: a run appended whole reads the same as
// its bytes appended one by one, wherever in the run a byte that stands for something
// else falls.
#include "platform/posix/glyphs_cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace areaflag::testing {
namespace {

using platform::GlyphSet;

std::string OneByOne(const std::string& bytes, GlyphSet set) {
    std::string out;
    for (const char byte : bytes)
        platform::AppendGlyph(out, static_cast<unsigned char>(byte), set);
    return out;
}

TEST(ConsolePlatform, RunsOfGlyphsMatchTheirBytesOneByOne) {
    // The edges of printable ASCII and a few bytes beyond them, at every place in runs
    // shorter than, as long as and longer than the eight looked at together.
    const unsigned char odd[] = {0x00, 0x01, 0x1F, 0x7F, 0x80, 0xB3, 0xFF};
    for (const GlyphSet set : {GlyphSet::Utf8, GlyphSet::Ascii}) {
        for (std::size_t length = 1; length <= 25; ++length) {
            const std::string plain(length, 'A');
            std::string out = "x";
            platform::AppendGlyphs(out, reinterpret_cast<const unsigned char*>(plain.data()),
                                   length, set);
            ASSERT_EQ(out, "x" + plain) << length;
            for (std::size_t at = 0; at < length; ++at) {
                for (const unsigned char byte : odd) {
                    std::string bytes = plain;
                    bytes[at] = static_cast<char>(byte);
                    bytes.front() = at == 0 ? bytes.front() : ' ';         // the lowest plain byte
                    bytes.back() = at + 1 == length ? bytes.back() : '~';  // the highest
                    std::string run;
                    platform::AppendGlyphs(
                        run, reinterpret_cast<const unsigned char*>(bytes.data()), length, set);
                    ASSERT_EQ(run, OneByOne(bytes, set))
                        << "length " << length << ", byte " << int(byte) << " at " << at;
                    ASSERT_NE(run, bytes) << "length " << length << " at " << at;
                }
            }
        }
    }
}

}  // namespace
}  // namespace areaflag::testing
