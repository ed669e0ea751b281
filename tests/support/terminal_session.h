#pragma once

// Runs a built program in a pseudo-terminal of a given size and reads its screen through
// libvterm, so that a test checks what a user would see. Also runs a program without any
// controlling terminal (plain pipes) to check what a scheduled job would log.
//
// Nothing here sleeps to synchronise: every wait polls the child's output with the
// session's deadline, and a child still running at the deadline is killed and the test
// fails.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace areaflag::testing {

struct SessionOptions {
    // argv[0] is the program to run (a path; no search along PATH).
    std::vector<std::string> argv;
    // Changes to the test's own environment: a value sets the variable, nullopt removes it.
    std::map<std::string, std::optional<std::string>> environment;
    // Extra raw environment entries added as they stand ("Comspec=/bin/x", "NAME" alone).
    std::vector<std::string> rawEnvironment;
    std::string workingDirectory;  // empty: the test's own
    int columns = 80;
    int rows = 25;
    // The size the terminal reports to the program (TIOCGWINSZ) where it is not the one the
    // emulator reads the screen with; 0 means the same as `columns` and `rows`.
    int reportedColumns = 0;
    int reportedRows = 0;
    // Where standard output goes when not to the terminal: a file path ("/dev/null" too).
    // Empty: standard output is the terminal (or, without one, a captured pipe).
    std::string stdoutPath;
    // No controlling terminal: standard input is /dev/null, output and error go to pipes.
    bool noControllingTerminal = false;
    // How long the whole session may take before the child is killed.
    std::chrono::milliseconds timeout{15000};
};

struct ExitResult {
    bool exited = false;    // ended by itself
    int status = -1;        // its exit status when exited
    int signal = 0;         // the signal that ended it, when one did
    bool timedOut = false;  // killed by the session at its deadline
    long peakKiB = 0;       // its peak resident set, its reaped children's included
};

struct CellColour {
    // Palette index of the colour, or -1 for the terminal's default colour, -2 for a
    // direct RGB colour.
    int foreground = -1;
    int background = -1;
};

class TerminalSession {
  public:
    explicit TerminalSession(SessionOptions options);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Starts the child; false (with a test failure) when it cannot be started.
    bool Start();

    // Reads the child's output until `done` holds, the child has ended and all its output
    // is in, or the deadline passes. Returns whether `done` held.
    bool WaitUntil(const std::function<bool()>& done);
    // Waits until some row of the screen (or, without a terminal, the captured error
    // stream) holds `text`.
    bool WaitForText(const std::string& text);
    // Waits for the child to end and reads everything it wrote.
    ExitResult Wait();

    void SendSignal(int signal);
    // Types bytes at the terminal (Ctrl+C is "\x03").
    void SendInput(const std::string& bytes);

    // The screen, rows 1-based, as UTF-8 with trailing blanks removed.
    std::string Row(int row) const;
    std::vector<std::string> Rows() const;
    // The whole screen, one row a line, trailing empty rows left out (for messages).
    std::string ScreenText() const;
    int CursorColumn() const;  // 1-based
    int CursorRow() const;     // 1-based
    bool CursorVisible() const;
    CellColour ColourAt(int column, int row) const;

    // Every byte the child wrote to the terminal.
    const std::string& RawOutput() const { return raw_; }
    // Without a terminal: what it wrote to standard error and standard output.
    const std::string& ErrorOutput() const { return error_; }
    const std::string& StandardOutput() const { return output_; }

    pid_t Pid() const { return pid_; }
    bool Running() const { return pid_ > 0 && !result_.has_value(); }

  private:
    struct Emulator;

    bool PumpOnce(int timeoutMs);
    void Feed(const char* bytes, std::size_t count);
    void KillForTimeout();
    void CloseFds();
    int MillisecondsLeft() const;

    SessionOptions options_;
    std::unique_ptr<Emulator> emulator_;
    std::chrono::steady_clock::time_point deadline_;
    pid_t pid_ = -1;
    int master_ = -1;  // the terminal's master side
    int errorPipe_ = -1;
    int outputPipe_ = -1;
    std::optional<ExitResult> result_;
    std::chrono::steady_clock::time_point exitSeen_;
    std::string raw_;
    std::string error_;
    std::string output_;
};

// Writes a file (and, with `executable`, makes it runnable).
void WriteFile(const std::string& path, const std::string& contents, bool executable = false);
// The whole file, or nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace areaflag::testing
