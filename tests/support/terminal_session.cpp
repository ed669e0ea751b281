/*
 * Runs a program in a child process, either on a pseudo-terminal whose output is drawn on a
 * libvterm screen or, with noControllingTerminal, on two pipes. Start forks and execs; after that
 * PumpOnce moves what arrives into the screen, error_ or output_, and stores the child's end in
 * result_. WaitUntil, WaitForText and Wait drive that pump until their condition holds, the output
 * is drained or the deadline set in Start passes. The screen readers show only what has been
 * pumped so far, so a test waits first and looks afterwards.
 */
#include "support/terminal_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace areaflag::testing {

namespace {

// Encodes one code point in one to four bytes, with six bits in each byte after the first. For
// example, 0xE9 becomes C3 A9, and 0x2588 becomes E2 96 88.
void AppendUtf8(std::string& out, std::uint32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// Gives the palette index of a cell's colour, -1 for the terminal's default and -2 for a colour
// given directly as RGB. The default is tested first, so a default colour is never reported by an
// index.
int ColourIndex(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
        return -1;
    if (VTERM_COLOR_IS_INDEXED(&colour))
        return colour.indexed.idx;
    return -2;
}

// The environment for the child: the test's own with the session's changes.
std::vector<std::string> ChildEnvironment(const SessionOptions& options) {
    // Keyed by name, so a change from the session replaces the inherited entry instead of adding a
    // second one with the same name.
    std::map<std::string, std::string> entries;
    std::vector<std::string> unnamed;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // Split at the first equals sign only: "A=b=c" is the name A with the value "b=c".
        const std::size_t equals = text.find('=');
        if (equals == std::string::npos) {
            unnamed.push_back(text);
        } else {
            entries[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    for (const auto& [name, value] : options.environment) {
        if (value.has_value()) {
            entries[name] = *value;
        } else {
            // A name without a value takes the variable away from the child.
            entries.erase(name);
        }
    }
    std::vector<std::string> result = unnamed;
    for (const auto& [name, value] : entries)
        result.push_back(name + "=" + value);
    // Added last and unparsed, so these entries may repeat a name from the map or have no equals
    // sign at all.
    for (const auto& raw : options.rawEnvironment)
        result.push_back(raw);
    return result;
}

// Builds the null-terminated array that execve expects. The pointers lead into the strings
// themselves, so the vector passed in must outlive the result and stay unchanged.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecChild(const SessionOptions& options, char** argv, char** envp, int slave,
                            int stdoutFile, int errorWrite, int outputWrite, int reportFd) {
    // Ignored signals stay ignored across an exec, so each is put back to its default. The system
    // refuses this for SIGKILL and SIGSTOP, which does no harm here.
    for (int signal = 1; signal < NSIG; ++signal)
        ::signal(signal, SIG_DFL);
    // The mask of blocked signals also survives the exec, so it is emptied.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::setsid();
    // The setsid above must come first: only a session leader without a terminal can take one with
    // TIOCSCTTY. It also makes the child's pid its group id, which the kills of -pid_ rely on.
    // Copies made by dup2 do not inherit close-on-exec, so 0, 1 and 2 stay open in the program
    // while the originals close.
    if (slave >= 0) {
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, 0);
        ::dup2(stdoutFile >= 0 ? stdoutFile : slave, 1);
        ::dup2(slave, 2);
    } else {
        // A read from standard input meets the end of file at once in this mode.
        const int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, 0);
        ::dup2(stdoutFile >= 0 ? stdoutFile : outputWrite, 1);
        ::dup2(errorWrite, 2);
    }
    if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) {
        const int err = errno;
        (void)!::write(reportFd, &err, sizeof err);
        ::_exit(127);
    }
    ::execve(argv[0], argv, envp);
    // execve returns only on failure; the error number goes to Start through the report pipe.
    const int err = errno;
    (void)!::write(reportFd, &err, sizeof err);
    ::_exit(127);
}

}  // namespace

// Holds the libvterm terminal and the state its callbacks change. The callbacks receive the
// address of this object, so it must stay in place while the terminal exists.
struct TerminalSession::Emulator {
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    bool cursorVisible = true;
    // A copy of the session's master_, set to -1 whenever that one is closed, so that Output does
    // not write to a closed descriptor.
    int master = -1;

    static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
        auto* self = static_cast<Emulator*>(user);
        if (prop == VTERM_PROP_CURSORVISIBLE)
            self->cursorVisible = value->boolean != 0;
        return 1;
    }
    // Answers the terminal gives to queries (cursor position reports and the like).
    static void Output(const char* bytes, std::size_t count, void* user) {
        auto* self = static_cast<Emulator*>(user);
        if (self->master >= 0)
            (void)!::write(self->master, bytes, count);
    }

    Emulator(int rows, int columns) {
        vt = vterm_new(rows, columns);
        vterm_set_utf8(vt, 1);
        screen = vterm_obtain_screen(vt);
        // libvterm keeps the pointer to this table, so the table has to outlive the constructor.
        // All emulators can share it because the object concerned arrives through the user
        // argument.
        static VTermScreenCallbacks callbacks{};
        callbacks.settermprop = &Emulator::SetTermProp;
        vterm_screen_set_callbacks(screen, &callbacks, this);
        vterm_output_set_callback(vt, &Emulator::Output, this);
        vterm_screen_reset(screen, 1);
    }
    ~Emulator() { vterm_free(vt); }
};

TerminalSession::TerminalSession(SessionOptions options)
    : options_(std::move(options)),
      emulator_(std::make_unique<Emulator>(options_.rows, options_.columns)) {}

TerminalSession::~TerminalSession() {
    // A child still running is killed with its group and then reaped, so that no zombie is left
    // behind.
    if (Running()) {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    CloseFds();
}

void TerminalSession::CloseFds() {
    // The loop goes over the addresses of the members, so each is set to -1 and a second call
    // closes nothing.
    for (int* fd : {&master_, &errorPipe_, &outputPipe_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    emulator_->master = -1;
}

bool TerminalSession::Start() {
    if (options_.argv.empty()) {
        ADD_FAILURE() << "no program to run";
        return false;
    }
    // One deadline covers the whole session: later waits share what is left of it and do not start
    // afresh.
    deadline_ = std::chrono::steady_clock::now() + options_.timeout;
    // Strings and pointer arrays are built before the fork, because the child may not allocate
    // memory afterwards.
    std::vector<std::string> argvStrings = options_.argv;
    std::vector<std::string> envStrings = ChildEnvironment(options_);
    std::vector<char*> argv = Pointers(argvStrings);
    std::vector<char*> envp = Pointers(envStrings);

    int slave = -1;
    int errorPipe[2] = {-1, -1};
    int outputPipe[2] = {-1, -1};
    if (options_.noControllingTerminal) {
        if (::pipe2(errorPipe, O_CLOEXEC) != 0 || ::pipe2(outputPipe, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe: " << std::strerror(errno);
            return false;
        }
    } else {
        // The size told to the program may differ from the emulator's: with columns 80 and
        // reportedColumns 132 the program sees 132 while the screen stays 80 wide.
        winsize size{};
        size.ws_col = static_cast<unsigned short>(
            options_.reportedColumns > 0 ? options_.reportedColumns : options_.columns);
        size.ws_row = static_cast<unsigned short>(options_.reportedRows > 0 ? options_.reportedRows
                                                                            : options_.rows);
        if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
            ADD_FAILURE() << "openpty: " << std::strerror(errno);
            return false;
        }
        ::fcntl(master_, F_SETFD, FD_CLOEXEC);
        ::fcntl(slave, F_SETFD, FD_CLOEXEC);
        emulator_->master = master_;
    }
    int stdoutFile = -1;
    if (!options_.stdoutPath.empty()) {
        stdoutFile =
            ::open(options_.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (stdoutFile < 0) {
            ADD_FAILURE() << "cannot open " << options_.stdoutPath << ": " << std::strerror(errno);
            return false;
        }
    }
    // Tells a failed start from a good one. A successful exec closes the write end, so the read
    // below gets 0 bytes; a failure sends an error number first.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return false;
    }

    pid_ = ::fork();
    if (pid_ == 0) {
        ExecChild(options_, argv.data(), envp.data(), slave, stdoutFile, errorPipe[1],
                  outputPipe[1], report[1]);
    }
    // Saved now, as the closes below may change errno.
    const int forkErr = errno;
    ::close(report[1]);
    // While the parent held the slave open, the master would not report that the last user of the
    // terminal had gone. The write ends of the pipes are closed for the same reason.
    if (slave >= 0)
        ::close(slave);
    if (stdoutFile >= 0)
        ::close(stdoutFile);
    if (errorPipe[1] >= 0)
        ::close(errorPipe[1]);
    if (outputPipe[1] >= 0)
        ::close(outputPipe[1]);
    // Both stay -1 in terminal mode, and PumpOnce then passes over them.
    errorPipe_ = errorPipe[0];
    outputPipe_ = outputPipe[0];
    if (pid_ < 0) {
        ::close(report[0]);
        ADD_FAILURE() << "fork: " << std::strerror(forkErr);
        return false;
    }
    int execErr = 0;
    ssize_t got;
    // Blocks until the exec has succeeded or failed, so after a true return the program itself is
    // in place.
    do {
        got = ::read(report[0], &execErr, sizeof execErr);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof execErr)) {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // The child has been reaped just above; storing a result keeps PumpOnce from waiting for
        // it again.
        result_ = ExitResult{true, 127, 0, false};
        ADD_FAILURE() << "cannot start " << options_.argv[0] << ": " << std::strerror(execErr);
        return false;
    }
    return true;
}

// Never negative, and cut down to whole milliseconds: with 0.9 ms left it gives 0, which WaitUntil
// takes as time run out.
int TerminalSession::MillisecondsLeft() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline_ - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void TerminalSession::Feed(const char* bytes, std::size_t count) {
    raw_.append(bytes, count);
    vterm_input_write(emulator_->vt, bytes, count);
}

// Waits up to `timeoutMs` for output or the child's end and takes in what came. Returns
// false once there is nothing more to come (the child has ended and its output is drained).
bool TerminalSession::PumpOnce(int timeoutMs) {
    pollfd fds[3];
    // Runs parallel to fds and points back at the member behind each entry, so that a stream that
    // has ended can be marked closed there.
    int* owners[3];
    nfds_t count = 0;
    for (int* fd : {&master_, &errorPipe_, &outputPipe_}) {
        if (*fd >= 0) {
            fds[count] = pollfd{*fd, POLLIN, 0};
            owners[count] = fd;
            ++count;
        }
    }
    // The child can be reaped only once, so it is not asked after again when a result is stored.
    // WNOHANG keeps this check from blocking.
    if (!result_.has_value()) {
        int status = 0;
        rusage usage{};
        const pid_t done = ::wait4(pid_, &status, WNOHANG, &usage);
        if (done == pid_) {
            ExitResult result;
            result.peakKiB = usage.ru_maxrss;
            result.exited = WIFEXITED(status);
            result.status = result.exited ? WEXITSTATUS(status) : -1;
            result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            result_ = result;
            exitSeen_ = std::chrono::steady_clock::now();
        }
    }
    // With every stream closed, all that can still come is the child's end.
    if (count == 0)
        return !result_.has_value();
    // Short polls, so that the child's end is noticed soon after it happens.
    const int wait = timeoutMs < 20 ? timeoutMs : 20;
    const int ready = ::poll(fds, count, wait);
    if (ready < 0)
        return errno == EINTR;
    bool tookAny = false;
    for (nfds_t i = 0; i < count; ++i) {
        // A hang-up is read as well, since output written before it may still be waiting.
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;
        char buffer[8192];
        const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
            tookAny = true;
            if (owners[i] == &master_) {
                Feed(buffer, static_cast<std::size_t>(n));
            } else if (owners[i] == &errorPipe_) {
                error_.append(buffer, static_cast<std::size_t>(n));
            } else {
                output_.append(buffer, static_cast<std::size_t>(n));
            }
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            // End of a pipe, or EIO on the master once no one holds the terminal.
            ::close(*owners[i]);
            *owners[i] = -1;
            if (owners[i] == &master_)
                emulator_->master = -1;
        }
    }
    // All the conditions must hold together: output taken in this round keeps the pump going, even
    // long after the child's end.
    if (result_.has_value() && !tookAny && ready == 0 &&
        std::chrono::steady_clock::now() - exitSeen_ > std::chrono::milliseconds(1000)) {
        // The child is long gone, yet its terminal or pipes have not reported their end:
        // something it left behind still holds them. What came so far is all there is.
        return false;
    }
    return true;
}

// Asks the condition before each round of pumping, so one that already holds returns at once. It
// is asked again after a timeout or the end of output, because the last round may have brought
// what was awaited.
bool TerminalSession::WaitUntil(const std::function<bool()>& done) {
    while (true) {
        if (done())
            return true;
        if (MillisecondsLeft() == 0) {
            KillForTimeout();
            return done();
        }
        if (!PumpOnce(MillisecondsLeft()))
            return done();
    }
}

// On a terminal this looks at the present screen row by row, so text that has scrolled away or
// runs over two rows is not found. Without a terminal it searches all error output received so
// far.
bool TerminalSession::WaitForText(const std::string& text) {
    const bool found = WaitUntil([&] {
        if (options_.noControllingTerminal)
            return error_.find(text) != std::string::npos;
        for (const std::string& row : Rows()) {
            if (row.find(text) != std::string::npos)
                return true;
        }
        return false;
    });
    if (!found) {
        ADD_FAILURE() << "\"" << text << "\" never appeared; screen:\n"
                      << ScreenText() << "\nerror output:\n"
                      << error_;
    }
    return found;
}

ExitResult TerminalSession::Wait() {
    // The condition is never met, so this ends only when the output is drained or the time runs
    // out.
    WaitUntil([] { return false; });
    // Still empty if pumping stopped on a failed poll; the child is then ended by force so that
    // there is a result.
    if (!result_.has_value()) {
        KillForTimeout();
    }
    return result_.value_or(ExitResult{});
}

// Kills the child's group, which takes in descendants that stayed in it, then reaps the child and
// stores a timed-out result. The recorded failure does not stop the test, so the caller still gets
// control back.
void TerminalSession::KillForTimeout() {
    if (!Running())
        return;
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    ExitResult result;
    result.signal = SIGKILL;
    result.timedOut = true;
    result_ = result;
    ADD_FAILURE() << options_.argv[0] << " did not end within " << options_.timeout.count()
                  << " ms; screen:\n"
                  << ScreenText();
}

void TerminalSession::SendSignal(int signal) {
    // The signal goes to the child alone, not to its group.
    if (Running())
        ::kill(pid_, signal);
}

void TerminalSession::SendInput(const std::string& bytes) {
    // Does nothing without a terminal or once the terminal has been closed.
    if (master_ >= 0)
        (void)!::write(master_, bytes.data(), bytes.size());
}

// Rows count from 1 here and from 0 in libvterm. Blanks at the end are cut, so a text that ends in
// blanks may not be found in a row.
std::string TerminalSession::Row(int row) const {
    std::string text;
    VTermScreenCell cell;
    for (int column = 0; column < options_.columns; ++column) {
        vterm_screen_get_cell(emulator_->screen, VTermPos{row - 1, column}, &cell);
        if (cell.width == 0)
            continue;  // the right half of a wide glyph
        // An empty cell becomes a blank, which keeps the text after it in its place.
        if (cell.chars[0] == 0) {
            text += ' ';
            continue;
        }
        // A cell can hold a base character followed by combining marks.
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
            AppendUtf8(text, cell.chars[i]);
        }
    }
    const std::size_t end = text.find_last_not_of(' ');
    // A row of nothing but blanks has no last character and becomes the empty string.
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

std::vector<std::string> TerminalSession::Rows() const {
    std::vector<std::string> rows;
    for (int row = 1; row <= options_.rows; ++row)
        rows.push_back(Row(row));
    return rows;
}

std::string TerminalSession::ScreenText() const {
    std::vector<std::string> rows = Rows();
    // Only empty rows at the bottom go; those in between stay, so the printed numbers remain the
    // true screen rows.
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    std::ostringstream text;
    for (std::size_t i = 0; i < rows.size(); ++i)
        text << (i + 1) << "|" << rows[i] << "\n";
    return text.str();
}

int TerminalSession::CursorColumn() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(emulator_->vt), &pos);
    // Counts from 1, as Row and ColourAt do.
    return pos.col + 1;
}

int TerminalSession::CursorRow() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(emulator_->vt), &pos);
    return pos.row + 1;
}

bool TerminalSession::CursorVisible() const {
    return emulator_->cursorVisible;
}

CellColour TerminalSession::ColourAt(int column, int row) const {
    VTermScreenCell cell;
    // VTermPos takes the row first, the reverse of this method's parameters.
    vterm_screen_get_cell(emulator_->screen, VTermPos{row - 1, column - 1}, &cell);
    return CellColour{ColourIndex(cell.fg, true), ColourIndex(cell.bg, false)};
}

// The inner block closes the stream before the mode is changed and the caller goes on. Linux
// refuses to execute a file that is still open for writing.
void WriteFile(const std::string& path, const std::string& contents, bool executable) {
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << contents;
        if (!file)
            ADD_FAILURE() << "cannot write " << path;
    }
    if (executable)
        ::chmod(path.c_str(), 0755);
}

// A file that cannot be opened gives nullopt, while an empty one gives an empty string.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

}  // namespace areaflag::testing
