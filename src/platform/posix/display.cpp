// The display on POSIX: standard error, when it is a terminal, driven by VT sequences in
// frames; plain lines on standard error where it is no terminal (a file, a pipe, /dev/null)
// or a terminal that cannot take them (TERM unset or "dumb").
#include "platform/display.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/posix/glyphs_cp437.h"
#include "platform/posix/output_buffer.h"
#include "platform/posix/terminal_give_back.h"
#include "platform/posix/terminal_vt.h"

namespace areaflag::platform {

namespace {

bool TerminalTakesSequences() {
    const char* term = std::getenv("TERM");
    return term != nullptr && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
}

// The terminal's size, 80 by 25 where it reports none, at most LargestWindowSide each way.
void WindowSize(int fd, int& columns, int& rows) {
    winsize size{};
    columns = 80;
    rows = 25;
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0) {
        if (size.ws_col > 0)
            columns = std::min<int>(size.ws_col, LargestWindowSide);
        if (size.ws_row > 0)
            rows = std::min<int>(size.ws_row, LargestWindowSide);
    }
}

// Writes what is pending; the descriptor stays open, as it is the program's standard error.
void FinishOutput(OutputBuffer& out) {
    FlushOutput(out);
    out.fd = -1;
}

// A terminal that takes VT sequences: cells, cursor, colour, scrolling; drawn in frames,
// each written with blocking writes (so XOFF on the terminal holds the run in a frame).
class VtScreen final : public FrameDisplay {
  public:
    VtScreen(int fd, GlyphSet glyphs, int columns, int rows) : giveBack_(fd, rows) {
        vt_.out = OutputBuffer{fd, {}};
        vt_.glyphs = glyphs;
        vt_.columns = columns;
        vt_.rows = rows;
        VtStart(vt_);
    }
    ~VtScreen() override {
        VtClose(vt_);
        FinishOutput(vt_.out);
    }
    void Write(int column, int row, const unsigned char* bytes, std::size_t count,
               std::uint8_t colour) override {
        VtWrite(vt_, column, row, bytes, count, colour);
    }
    void EraseToRowEnd(int column, int row, std::size_t, std::uint8_t colour) override {
        VtEraseToRowEnd(vt_, column, row, colour);
    }
    void ScrollRows(int count, std::uint8_t colour) override { VtScrollRows(vt_, count, colour); }
    void Clear(std::uint8_t colour) override { VtClear(vt_, colour); }
    void Cursor(int column, int row) override { VtCursor(vt_, column, row); }
    void CursorVisible(bool visible) override { VtCursorVisible(vt_, visible); }
    void TakeBack() override { VtForgetState(vt_); }
    void Flush() override { FlushOutput(vt_.out); }
    bool StillSending() override {
        // A serial line's driver counts the bytes it has not sent; a pseudo-terminal says
        // 0 however much its reader has yet to take.
        int queued = 0;
        return ::ioctl(vt_.out.fd, TIOCOUTQ, &queued) == 0 && queued > 0;
    }

  private:
    // Made before the cursor is hidden and undone after it is shown again; in between,
    // a run ended by SIGTERM or SIGHUP leaves the terminal as a normal end does, its
    // words below the screen.
    TerminalGiveBackOnSignal giveBack_;
    VtTerminal vt_;
};

// Standard error for plain lines: the bytes as the locale's glyphs, a line feed per line
// end.
class ErrorStreamLines final : public PlainLineOutput {
  public:
    explicit ErrorStreamLines(GlyphSet glyphs) : giveBack_(STDERR_FILENO, 0), glyphs_(glyphs) {}
    void AppendText(std::string& out, const unsigned char* bytes, std::size_t count) override {
        AppendGlyphs(out, bytes, count, glyphs_);
    }
    std::string_view LineEnd() const override { return "\n"; }
    void Write(const std::string& bytes) override {
        // The ending words start a line of their own: they end a line that a write left
        // open, or one that is being written.
        TerminalGiveBackOnSignal::NoteLineOpen(true);
        WriteOut(STDERR_FILENO, bytes.data(), bytes.size());
        TerminalGiveBackOnSignal::NoteLineOpen(bytes.back() != '\n');
    }

  private:
    // A run ended by SIGTERM or SIGHUP ends the log with its words.
    TerminalGiveBackOnSignal giveBack_;
    GlyphSet glyphs_;
};

std::unique_ptr<PlainLines> OpenPlainLines(GlyphSet glyphs) {
    return std::make_unique<PlainLines>(std::make_unique<ErrorStreamLines>(glyphs));
}

}  // namespace

OpenedScreen OpenScreen() {
    OpenedScreen opened;
    ScreenStart& start = opened.start;
    const GlyphSet glyphs = GlyphSetOfLocale();
    // The screen goes where the program's messages go, standard error: a run whose
    // standard error is sent to a log (2>run.log, 2>&1 | tee run.log) is logged whole
    // in plain lines even when it was started from a terminal, and nothing is drawn there.
    if (::isatty(STDERR_FILENO) != 1) {
        opened.lines = OpenPlainLines(glyphs);
        return opened;
    }
    WindowSize(STDERR_FILENO, start.columns, start.rows);
    if (!TerminalTakesSequences()) {
        opened.lines = OpenPlainLines(glyphs);
        return opened;
    }
    opened.frames = std::make_unique<VtScreen>(STDERR_FILENO, glyphs, start.columns, start.rows);
    return opened;
}

}  // namespace areaflag::platform
