// The board's code page 437 text for the tools, from the console's own glyph table.
#include "platform/code_page_437.h"

#include "platform/posix/glyphs_cp437.h"

namespace areaflag::platform {

void AppendCodePage437Character(std::string& out, unsigned char byte) {
    AppendGlyph(out, byte, GlyphSet::Utf8);
}

}  // namespace areaflag::platform
