// The run's ending words on SIGTERM and SIGHUP, and the terminal given back before them.
// The handler makes only async-signal-safe calls: it copies bytes fixed in advance and the
// digits of an area number into a buffer of static storage, writes that once, and raises
// the signal again. The main flow changes the fixed bytes only with both signals blocked,
// so the handler never sees them half changed.
#include "platform/posix/terminal_give_back.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/ending_signals.h"

namespace areaflag::platform {

namespace {

constexpr int EndingSignals[] = {SIGTERM, SIGHUP};

// The words as set by the run, and the terminal's bytes before them.
struct FixedWords {
    bool set = false;
    bool counted = false;
    AreaEndingWords area;  // the lead and the counted alternatives
    std::string after;     // the words when not counted
    std::string terminalLead;
};
FixedWords fixedWords;

// The line is put together here: no allocation in the handler. A path is shown cut, so
// the words fit many times over; anything beyond is dropped, the line end kept.
constexpr std::size_t RoomBytes = 64 * 1024;
char room[RoomBytes];

// The screen's descriptor for the handler; -1 while no screen is up.
volatile sig_atomic_t screenFd = -1;
volatile sig_atomic_t onTerminal = 0;
volatile sig_atomic_t lineOpen = 0;
volatile sig_atomic_t lastAreaDone = 0;
// Set by the first handler to run: a second signal adds no second line.
volatile sig_atomic_t wordsSaid = 0;

class Line {
  public:
    void Add(const char* bytes, std::size_t count) {
        // One byte stays free for the line end.
        const std::size_t free = RoomBytes - 1 - used_;
        if (count > free)
            count = free;
        std::memcpy(room + used_, bytes, count);
        used_ += count;
    }
    void Add(const std::string& text) { Add(text.data(), text.size()); }
    void Add(const char* text) { Add(text, std::strlen(text)); }
    void AddNumber(long number) {
        char digits[24];
        std::size_t count = 0;
        const bool negative = number < 0;
        unsigned long rest = negative ? 0UL - static_cast<unsigned long>(number)
                                      : static_cast<unsigned long>(number);
        do {
            digits[sizeof digits - 1 - count++] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        if (negative)
            digits[sizeof digits - 1 - count++] = '-';
        Add(digits + sizeof digits - count, count);
    }
    void EndLine() { room[used_++] = '\n'; }
    std::size_t size() const { return used_; }

  private:
    std::size_t used_ = 0;
};

const char* SignalName(int signal) {
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        case SIGINT:
            return "SIGINT";
        default:
            return "a signal";
    }
}

void AddWords(Line& line, int signal) {
    const FixedWords& words = fixedWords;
    line.Add(words.area.lead);
    line.Add(SignalName(signal));
    if (!words.counted) {
        line.Add(words.after);
        return;
    }
    const long done = lastAreaDone;
    if (done < words.area.first) {
        line.Add(words.area.noneDone);
    } else if (done >= words.area.last) {
        line.Add(words.area.allDone);
    } else {
        line.Add(words.area.doneHead);
        line.AddNumber(done);
        line.Add(words.area.doneMiddle);
        line.AddNumber(done + 1);
        line.Add(words.area.doneTail);
    }
}

void WriteAll(int fd, const char* bytes, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(fd, bytes + done, count - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        done += static_cast<std::size_t>(put);
    }
}

void SayAndEnd(int signal) {
    const int savedErrno = errno;
    const int fd = screenFd;
    if (fd >= 0 && wordsSaid == 0) {
        wordsSaid = 1;
        Line line;
        if (onTerminal != 0)
            line.Add(fixedWords.terminalLead);
        else if (lineOpen != 0)
            line.EndLine();
        if (fixedWords.set) {
            AddWords(line, signal);
            line.EndLine();
        }
        WriteAll(fd, room, line.size());
    }
    errno = savedErrno;
    // SA_RESETHAND has put the default action back. The signal stays blocked while this
    // handler runs, so it ends the program as soon as the handler returns.
    ::raise(signal);
}

// Both ending signals blocked for as long as it lives.
class EndingSignalsBlocked {
  public:
    EndingSignalsBlocked() {
        sigset_t blocked;
        sigemptyset(&blocked);
        for (const int signal : EndingSignals)
            sigaddset(&blocked, signal);
        ::sigprocmask(SIG_BLOCK, &blocked, &before_);
    }
    ~EndingSignalsBlocked() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
    EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
    EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

  private:
    sigset_t before_;
};

}  // namespace

void SetEndingWords(const std::string& lead, const std::string& after) {
    std::string leadCopy = lead;
    std::string afterCopy = after;
    const EndingSignalsBlocked blocked;
    fixedWords.area.lead.swap(leadCopy);
    fixedWords.after.swap(afterCopy);
    fixedWords.counted = false;
    fixedWords.set = true;
}

void SetEndingWords(const AreaEndingWords& words) {
    AreaEndingWords copy = words;
    const EndingSignalsBlocked blocked;
    std::swap(fixedWords.area, copy);
    lastAreaDone = words.first - 1;
    fixedWords.counted = true;
    fixedWords.set = true;
}

void NoteAreaDone(std::int32_t area) {
    lastAreaDone = area;
}

void TerminalGiveBackOnSignal::NoteLineOpen(bool open) {
    lineOpen = open ? 1 : 0;
}

TerminalGiveBackOnSignal::TerminalGiveBackOnSignal(int fd, int rows) {
    {
        // The colours back to the user's own, the cursor shown, and a fresh line below the
        // screen's bottom row, scrolled up where that row is the terminal's last.
        std::string lead = "\x1b[0m\x1b[?25h";
        if (rows > 0)
            lead += "\x1b[" + std::to_string(rows) + ";1H\r\n";
        const EndingSignalsBlocked blocked;
        fixedWords.terminalLead.swap(lead);
        screenFd = fd;
        onTerminal = rows > 0 ? 1 : 0;
        lineOpen = 0;
    }
    struct sigaction handler {};
    handler.sa_handler = SayAndEnd;
    sigemptyset(&handler.sa_mask);
    for (const int signal : EndingSignals)
        sigaddset(&handler.sa_mask, signal);
    handler.sa_flags = SA_RESETHAND;
    for (int i = 0; i < 2; ++i) {
        if (::sigaction(EndingSignals[i], nullptr, &before_[i]) != 0 ||
            before_[i].sa_handler == SIG_IGN)
            continue;
        taken_[i] = ::sigaction(EndingSignals[i], &handler, nullptr) == 0;
    }
}

TerminalGiveBackOnSignal::~TerminalGiveBackOnSignal() {
    for (int i = 0; i < 2; ++i) {
        if (taken_[i])
            ::sigaction(EndingSignals[i], &before_[i], nullptr);
    }
    screenFd = -1;
}

}  // namespace areaflag::platform
