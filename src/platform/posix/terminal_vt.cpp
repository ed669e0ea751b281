#include "platform/posix/terminal_vt.h"

#include <string>

namespace areaflag::platform {

namespace {

// Text-mode colour numbers (blue, green, red in bits 0, 1, 2) to ANSI colour numbers
// (red, green, blue in bits 0, 1, 2).
constexpr int AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Whether the terminal's cursor stands at (column, row), where the next byte goes.
bool CursorAt(const VtTerminal& vt, int column, int row) {
    return vt.cursorKnown && !vt.pendingWrap && vt.cursorColumn == column && vt.cursorRow == row;
}

bool ColourInForce(const VtTerminal& vt, std::uint8_t colour) {
    return vt.colourKnown && vt.colour == colour;
}

void MoveTo(VtTerminal& vt, int column, int row) {
    if (CursorAt(vt, column, row))
        return;
    if (vt.cursorKnown && column == 1 && row == vt.cursorRow) {
        Send(vt.out, '\r');
    } else if (vt.cursorKnown && column == 1 && row == vt.cursorRow + 1) {
        // Not on the bottom row, so the line feed only moves down.
        Send(vt.out, "\r\n");
    } else if (column == 1 && row == 1) {
        Send(vt.out, "\x1b[H");
    } else {
        Send(vt.out, "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
    }
    vt.cursorKnown = true;
    vt.cursorColumn = column;
    vt.cursorRow = row;
    vt.pendingWrap = false;
}

void UseColour(VtTerminal& vt, std::uint8_t colour) {
    if (ColourInForce(vt, colour))
        return;
    Send(vt.out, SgrForColour(colour));
    vt.colourKnown = true;
    vt.colour = colour;
}

}  // namespace

std::string SgrForColour(std::uint8_t colour) {
    const int fg = colour & 0x0F;
    const int bg = (colour >> 4) & 0x07;
    std::string sgr = "\x1b[0;";
    sgr += std::to_string((fg & 0x08 ? 90 : 30) + AnsiColour[fg & 0x07]);
    sgr += ";";
    sgr += std::to_string(40 + AnsiColour[bg]);
    if (colour & 0x80)
        sgr += ";5";
    sgr += "m";
    return sgr;
}

void VtStart(VtTerminal& vt) {
    Send(vt.out, "\x1b[?25l");
    VtForgetState(vt);
}

void VtWrite(VtTerminal& vt, int column, int row, const unsigned char* bytes, std::size_t count,
             std::uint8_t colour) {
    if (count == 0 || row < 1 || row > vt.rows || column < 1 || column > vt.columns)
        return;
    const std::size_t room = static_cast<std::size_t>(vt.columns - column + 1);
    if (count > room)
        count = room;
    // The usual case, text that goes on where the last ended and in its colour, costs
    // no more than the two comparisons.
    if (!CursorAt(vt, column, row))
        MoveTo(vt, column, row);
    if (!ColourInForce(vt, colour))
        UseColour(vt, colour);
    // Straight into the pending output: no copy of the glyphs on the way.
    AppendGlyphs(vt.out.pending, bytes, count, vt.glyphs);
    FlushWhenLarge(vt.out);
    const int next = column + static_cast<int>(count);
    if (next > vt.columns) {
        vt.cursorColumn = vt.columns;
        vt.pendingWrap = true;
    } else {
        vt.cursorColumn = next;
    }
}

void VtEraseToRowEnd(VtTerminal& vt, int column, int row, std::uint8_t colour) {
    if (row < 1 || row > vt.rows || column < 1 || column > vt.columns)
        return;
    MoveTo(vt, column, row);
    UseColour(vt, colour);
    // The erased cells take the background in force, as a clear's do.
    Send(vt.out, "\x1b[K");
    FlushWhenLarge(vt.out);
}

void VtScrollRows(VtTerminal& vt, int count, std::uint8_t colour) {
    // Line feeds on the bottom row, one byte a row: the terminal moves every row up by as
    // many and blanks the new bottom rows in the colour in force. In the first column, so
    // that the cursor stays there whether the line discipline adds a carriage return or not.
    if (count <= 0)
        return;
    MoveTo(vt, 1, vt.rows);
    if (!ColourInForce(vt, colour))
        UseColour(vt, colour);
    vt.out.pending.append(static_cast<std::size_t>(count), '\n');
    FlushWhenLarge(vt.out);
}

void VtClear(VtTerminal& vt, std::uint8_t colour) {
    UseColour(vt, colour);
    Send(vt.out, "\x1b[2J");
}

void VtCursor(VtTerminal& vt, int column, int row) {
    vt.programColumn = column;
    vt.programRow = row;
}

void VtCursorVisible(VtTerminal& vt, bool visible) {
    if (visible) {
        MoveTo(vt, vt.programColumn, vt.programRow);
        Send(vt.out, "\x1b[?25h");
    } else {
        Send(vt.out, "\x1b[?25l");
    }
}

void VtForgetState(VtTerminal& vt) {
    vt.cursorKnown = false;
    vt.pendingWrap = false;
    vt.colourKnown = false;
}

void VtClose(VtTerminal& vt) {
    // The user's own colours back for whatever runs next; the cursor shown.
    Send(vt.out, "\x1b[0m");
    vt.colourKnown = false;
    // Whatever comes next (the shell's prompt, the run's last words) starts a fresh line:
    // below a row that the program's output stopped in, scrolling at the bottom.
    if (vt.programColumn > 1) {
        if (vt.programRow < vt.rows) {
            ++vt.programRow;
        } else {
            MoveTo(vt, 1, vt.rows);
            Send(vt.out, '\n');
        }
        vt.programColumn = 1;
    }
    VtCursorVisible(vt, true);
}

}  // namespace areaflag::platform
