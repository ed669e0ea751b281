// The screen on POSIX: standard error, when it is a terminal, driven by VT sequences;
// plain lines on standard error where it is no terminal (a file, a pipe, /dev/null) or a
// terminal that cannot take them (TERM unset or "dumb").
#include "platform/screen_device.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/posix/glyphs_cp437.h"
#include "platform/posix/terminal_give_back.h"
#include "platform/posix/terminal_output.h"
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
void FinishOutput(TerminalOutput& out) {
    FlushOutput(out);
    out.fd = -1;
}

// A terminal that takes VT sequences: cells, cursor, colour, scrolling; drawn in frames,
// each written with blocking writes (so XOFF on the terminal holds the run in a frame).
class VtScreen final : public ScreenDevice {
  public:
    VtScreen(int fd, GlyphSet glyphs, int columns, int rows) : giveBack_(fd, rows) {
        vt_.out = TerminalOutput{fd, {}};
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
    bool TakesFrames() const override { return true; }
    void EraseToRowEnd(int column, int row, std::size_t, std::uint8_t colour) override {
        VtEraseToRowEnd(vt_, column, row, colour);
    }
    void Scroll(std::uint8_t colour) override { VtScroll(vt_, colour); }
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

// Plain lines: text as printed, a line end as a line feed, nothing for clearing or
// cursor moves.
class PlainLineScreen final : public ScreenDevice {
  public:
    PlainLineScreen(TerminalOutput out, GlyphSet glyphs)
        : giveBack_(out.fd, 0), out_(std::move(out)), glyphs_(glyphs) {}
    ~PlainLineScreen() override {
        // A line left open (the failure report has no line end of its own) is ended, so
        // that a log made of these lines holds whole lines only.
        if (lineOpen_)
            out_.pending += '\n';
        Flush();
        out_.fd = -1;
    }
    void Write(int, int, const unsigned char* bytes, std::size_t count, std::uint8_t) override {
        if (count == 0)
            return;
        AppendGlyphs(out_.pending, bytes, count, glyphs_);
        lineOpen_ = true;
        if (out_.pending.size() >= FlushThreshold)
            Flush();
    }
    void LineEnd() override {
        out_.pending += '\n';
        lineOpen_ = false;
        if (out_.pending.size() >= FlushThreshold)
            Flush();
    }
    void Scroll(std::uint8_t) override {}
    void Clear(std::uint8_t) override {}
    void Cursor(int, int) override {}
    void CursorVisible(bool) override {}
    void Flush() override {
        if (out_.pending.empty())
            return;
        // The ending words start a line of their own: they end a line that a write left
        // open, or one that is being written.
        TerminalGiveBackOnSignal::NoteLineOpen(true);
        const bool endsLine = out_.pending.back() == '\n';
        FlushOutput(out_);
        TerminalGiveBackOnSignal::NoteLineOpen(!endsLine);
    }

  private:
    // A run ended by SIGTERM or SIGHUP ends the log with its words.
    TerminalGiveBackOnSignal giveBack_;
    TerminalOutput out_;
    GlyphSet glyphs_;
    bool lineOpen_ = false;  // text was written since the last line end
};

}  // namespace

OpenedScreen OpenScreen() {
    OpenedScreen opened;
    ScreenStart& start = opened.start;
    const GlyphSet glyphs = GlyphSetOfLocale();
    // The screen goes where the program's messages go, standard error: a run whose
    // standard error is sent to a log (2>run.log, 2>&1 | tee run.log) is logged whole
    // in plain lines even when it was started from a terminal, and nothing is drawn there.
    const TerminalOutput errorStream{STDERR_FILENO, {}};
    if (::isatty(STDERR_FILENO) != 1) {
        opened.device = std::make_unique<PlainLineScreen>(errorStream, glyphs);
        return opened;
    }
    WindowSize(STDERR_FILENO, start.columns, start.rows);
    if (!TerminalTakesSequences()) {
        opened.device = std::make_unique<PlainLineScreen>(errorStream, glyphs);
        return opened;
    }
    opened.device = std::make_unique<VtScreen>(STDERR_FILENO, glyphs, start.columns, start.rows);
    return opened;
}

}  // namespace areaflag::platform
