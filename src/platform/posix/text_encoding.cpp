/*
 * Tells callers which text encoding suits the locale's glyph set.
 */
#include "platform/text_encoding.h"

#include "platform/posix/glyphs_cp437.h"

namespace areaflag::platform {

// Any glyph set but Utf8 counts as Ascii.
TextEncoding EncodingOfLocale() {
    return GlyphSetOfLocale() == GlyphSet::Utf8 ? TextEncoding::Utf8 : TextEncoding::Ascii;
}

// Fixed answer, whatever the locale.
bool OutputShowsCodePage437() {
    return false;
}

}  // namespace areaflag::platform
