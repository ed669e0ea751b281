// The terminal given back when the program is ended by SIGTERM or SIGHUP. The handler
// makes only async-signal-safe calls: one write of bytes fixed in advance, and raise.
#include "platform/posix/terminal_give_back.h"

#include <unistd.h>

#include <cerrno>

namespace areaflag::platform {

namespace {

constexpr int EndingSignals[] = {SIGTERM, SIGHUP};

// The colours back to the user's own, and the cursor shown.
constexpr char GiveBackBytes[] = "\x1b[0m\x1b[?25h";

// The terminal's descriptor for the handler; -1 while no display is up. A handler can be
// told nothing else.
volatile sig_atomic_t terminalFd = -1;

void GiveBackAndEnd(int signal) {
    const int savedErrno = errno;
    const int fd = terminalFd;
    if (fd >= 0) {
        std::size_t done = 0;
        while (done < sizeof GiveBackBytes - 1) {
            const ssize_t put = ::write(fd, GiveBackBytes + done, sizeof GiveBackBytes - 1 - done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                break;
            done += static_cast<std::size_t>(put);
        }
    }
    errno = savedErrno;
    // SA_RESETHAND has put the default action back. The signal stays blocked while this
    // handler runs, so it ends the program as soon as the handler returns.
    ::raise(signal);
}

}  // namespace

TerminalGiveBackOnSignal::TerminalGiveBackOnSignal(int fd) {
    terminalFd = fd;
    struct sigaction giveBack {};
    giveBack.sa_handler = GiveBackAndEnd;
    sigemptyset(&giveBack.sa_mask);
    for (const int signal : EndingSignals)
        sigaddset(&giveBack.sa_mask, signal);
    giveBack.sa_flags = SA_RESETHAND;
    for (int i = 0; i < 2; ++i) {
        if (::sigaction(EndingSignals[i], nullptr, &before_[i]) != 0 ||
            before_[i].sa_handler == SIG_IGN)
            continue;
        taken_[i] = ::sigaction(EndingSignals[i], &giveBack, nullptr) == 0;
    }
}

TerminalGiveBackOnSignal::~TerminalGiveBackOnSignal() {
    for (int i = 0; i < 2; ++i) {
        if (taken_[i])
            ::sigaction(EndingSignals[i], &before_[i], nullptr);
    }
    terminalFd = -1;
}

}  // namespace areaflag::platform
