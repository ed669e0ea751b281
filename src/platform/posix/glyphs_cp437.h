#pragma once

#include <cstddef>
#include <string>

namespace areaflag::platform {

// How the bytes of the screen are spelled for the terminal.
enum class GlyphSet {
    Utf8,   // every byte as its code page 437 glyph, in UTF-8
    Ascii,  // printable ASCII as it stands, every other byte as '?'
};

// Appends the glyph for `byte` to `out`. NUL shows as a blank; no byte is ever sent as a
// control character.
void AppendGlyph(std::string& out, unsigned char byte, GlyphSet set);

// Appends the glyphs for `count` bytes, as AppendGlyph does one by one; runs of printable
// ASCII, which stand for themselves, are appended whole.
void AppendGlyphs(std::string& out, const unsigned char* bytes, std::size_t count, GlyphSet set);

// The glyph set that suits the user's locale (LC_ALL, LC_CTYPE, LANG).
GlyphSet GlyphSetOfLocale();

}  // namespace areaflag::platform
