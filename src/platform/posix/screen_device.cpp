// The screen on POSIX: the controlling terminal driven by VT sequences, or plain lines
// where there is no terminal (standard error) or one that cannot take them (TERM unset
// or "dumb").
#include "platform/screen_device.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/posix/glyphs_cp437.h"
#include "platform/posix/terminal_output.h"
#include "platform/posix/terminal_vt.h"

namespace areaflag::platform {

namespace {

enum class ScreenKind { Closed, Vt, PlainLines };

struct PlainLines {
    TerminalOutput out;
    GlyphSet glyphs = GlyphSet::Ascii;
    bool lineOpen = false;  // text was written since the last line end
};

struct Screen {
    ScreenKind kind = ScreenKind::Closed;
    VtTerminal vt;
    PlainLines plain;
};

// The one display of the process.
Screen& TheScreen() {
    static Screen screen;
    return screen;
}

bool TerminalTakesSequences() {
    const char* term = std::getenv("TERM");
    return term != nullptr && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
}

void WindowSize(int fd, int& columns, int& rows) {
    winsize size{};
    columns = 80;
    rows = 25;
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0) {
        if (size.ws_col > 0)
            columns = size.ws_col;
        if (size.ws_row > 0)
            rows = size.ws_row;
    }
}

}  // namespace

ScreenStart OpenScreen() {
    Screen& screen = TheScreen();
    screen = Screen{};
    ScreenStart start;
    const GlyphSet glyphs = GlyphSetOfLocale();
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) {
        screen.kind = ScreenKind::PlainLines;
        screen.plain.out.fd = STDERR_FILENO;
        screen.plain.glyphs = glyphs;
        return start;
    }
    WindowSize(tty, start.columns, start.rows);
    if (!TerminalTakesSequences()) {
        screen.kind = ScreenKind::PlainLines;
        screen.plain.out = TerminalOutput{tty, true, {}};
        screen.plain.glyphs = glyphs;
        return start;
    }
    screen.kind = ScreenKind::Vt;
    screen.vt.out = TerminalOutput{tty, true, {}};
    screen.vt.glyphs = glyphs;
    screen.vt.columns = start.columns;
    screen.vt.rows = start.rows;
    VtStart(screen.vt);
    return start;
}

void ScreenWrite(int column, int row, const unsigned char* bytes, std::size_t count,
                 std::uint8_t colour) {
    Screen& screen = TheScreen();
    if (screen.kind == ScreenKind::Vt) {
        VtWrite(screen.vt, column, row, bytes, count, colour);
    } else if (screen.kind == ScreenKind::PlainLines && count > 0) {
        std::string glyphs;
        AppendGlyphs(glyphs, bytes, count, screen.plain.glyphs);
        Send(screen.plain.out, glyphs);
        screen.plain.lineOpen = true;
    }
}

void ScreenLineEnd() {
    Screen& screen = TheScreen();
    if (screen.kind == ScreenKind::PlainLines) {
        Send(screen.plain.out, '\n');
        screen.plain.lineOpen = false;
    }
}

void ScreenScroll(std::uint8_t colour) {
    Screen& screen = TheScreen();
    if (screen.kind == ScreenKind::Vt)
        VtScroll(screen.vt, colour);
}

void ScreenClear(std::uint8_t colour) {
    Screen& screen = TheScreen();
    if (screen.kind == ScreenKind::Vt)
        VtClear(screen.vt, colour);
}

void ScreenCursor(int column, int row) {
    Screen& screen = TheScreen();
    if (screen.kind == ScreenKind::Vt)
        VtCursor(screen.vt, column, row);
}

void ScreenCursorVisible(bool visible) {
    Screen& screen = TheScreen();
    if (screen.kind == ScreenKind::Vt)
        VtCursorVisible(screen.vt, visible);
}

void ScreenTakeBack() {
    Screen& screen = TheScreen();
    if (screen.kind == ScreenKind::Vt)
        VtForgetState(screen.vt);
}

void ScreenFlush() {
    Screen& screen = TheScreen();
    if (screen.kind == ScreenKind::Vt)
        FlushOutput(screen.vt.out);
    if (screen.kind == ScreenKind::PlainLines)
        FlushOutput(screen.plain.out);
}

void CloseScreen() {
    Screen& screen = TheScreen();
    TerminalOutput* out = nullptr;
    if (screen.kind == ScreenKind::Vt) {
        VtClose(screen.vt);
        out = &screen.vt.out;
    } else if (screen.kind == ScreenKind::PlainLines) {
        // A line left open (the failure report has no line end of its own) is ended, so
        // that a log made of these lines holds whole lines only.
        if (screen.plain.lineOpen)
            Send(screen.plain.out, '\n');
        out = &screen.plain.out;
    }
    if (out != nullptr) {
        FlushOutput(*out);
        if (out->ownsFd)
            ::close(out->fd);
    }
    screen = Screen{};
}

}  // namespace areaflag::platform
