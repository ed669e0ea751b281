// What the process needs from its start to its end besides files and the screen: the clock
// of the frames' pace and the waits, the locale's encoding and the board's code page 437,
// stand-ins for missing standard streams, and the lines written to standard output and
// error.
#include "platform/standard_streams.h"
#include "platform/steady_clock.h"
#include "platform/text_encoding.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/glyphs_cp437.h"
#include "platform/posix/retry.h"
#include "platform/waits.h"

namespace areaflag::platform {

std::int64_t SteadyMicroseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void PauseMicroseconds(long microseconds) {
    timespec pause{};
    pause.tv_sec = microseconds / 1000000;
    pause.tv_nsec = (microseconds % 1000000) * 1000;
    ::nanosleep(&pause, nullptr);
}

TextEncoding EncodingOfLocale() {
    return GlyphSetOfLocale() == GlyphSet::Utf8 ? TextEncoding::Utf8 : TextEncoding::Ascii;
}

bool OutputShowsCodePage437() {
    return false;
}

// The board's code page 437 text for the tools, from the console's own glyph table.
void AppendCodePage437Character(std::string& out, unsigned char byte) {
    AppendGlyph(out, byte, GlyphSet::Utf8);
}

// Descriptors 0, 1 and 2 that are closed at start-up: the next open would take the lowest
// of them, so a data file or a temporary file could become standard error or output and
// receive the screen's lines. Each closed one is opened on /dev/null first.
namespace {

bool IsClosed(int fd) {
    return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

// /dev/null, or where it cannot be opened (a bare chroot), the root directory as a bare
// path: either takes the descriptor, and neither lets a write reach a file.
int OpenStandIn(int fd) {
    const int flags = (fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) | O_NOCTTY;
    const int opened = posix::RetryOnInterrupt([&] { return ::open("/dev/null", flags); });
    if (opened >= 0)
        return opened;
    return ::open("/", O_PATH | O_DIRECTORY);
}

}  // namespace

void OpenMissingStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (!IsClosed(fd))
            continue;
        // The lower descriptors are open by now, so the lowest free one is this one.
        const int opened = OpenStandIn(fd);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

void WriteOutputLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    posix::WriteFully(STDOUT_FILENO, text.data(), text.size());
}

void WriteErrorLine(const std::string& line) {
    const std::string text = line + '\n';
    posix::WriteFully(STDERR_FILENO, text.data(), text.size());
}

OutputTerminal StandardOutputTerminal() {
    OutputTerminal terminal;
    terminal.isTerminal = ::isatty(STDOUT_FILENO) == 1;
    struct winsize size {};
    if (terminal.isTerminal && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0)
        terminal.columns = size.ws_col;
    return terminal;
}

}  // namespace areaflag::platform
