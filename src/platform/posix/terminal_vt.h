#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/posix/glyphs_cp437.h"
#include "platform/posix/output_buffer.h"

namespace areaflag::platform {

// A VT100/ECMA-48 terminal driven from the console model. It remembers where the
// terminal's own cursor stands and which colour is in force, so that only what changed
// is sent: a progress line costs its own bytes and a line end.
struct VtTerminal {
    OutputBuffer out;
    GlyphSet glyphs = GlyphSet::Ascii;
    int columns = 80;
    int rows = 25;
    // The terminal's cursor, 1-based, when known. After the last column of a row has been
    // written the cursor waits there for the wrap that never comes (`pendingWrap`).
    bool cursorKnown = false;
    int cursorColumn = 1;
    int cursorRow = 1;
    bool pendingWrap = false;
    // The colour attribute in force on the terminal, when known.
    bool colourKnown = false;
    std::uint8_t colour = 7;
    // Where the program's cursor stands; the terminal's cursor follows it only when it is
    // visible or the display is given back.
    int programColumn = 1;
    int programRow = 1;
};

void VtStart(VtTerminal& vt);
void VtWrite(VtTerminal& vt, int column, int row, const unsigned char* bytes, std::size_t count,
             std::uint8_t colour);
// Blanks the row from `column` to its end in `colour` with one erase (EL), the cursor
// left where it stands.
void VtEraseToRowEnd(VtTerminal& vt, int column, int row, std::uint8_t colour);
void VtScrollRows(VtTerminal& vt, int count, std::uint8_t colour);
void VtClear(VtTerminal& vt, std::uint8_t colour);
void VtCursor(VtTerminal& vt, int column, int row);
void VtCursorVisible(VtTerminal& vt, bool visible);
// Another program has written to the terminal: its cursor and colour are unknown now.
void VtForgetState(VtTerminal& vt);
void VtClose(VtTerminal& vt);

// The SGR sequence for a text-mode colour attribute: character colour in bits 0-3,
// background in bits 4-6, blink in bit 7.
std::string SgrForColour(std::uint8_t colour);

}  // namespace areaflag::platform
