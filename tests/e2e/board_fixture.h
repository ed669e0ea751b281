#pragma once

// A board directory for whole runs of areaflag: C: maps to a fresh temporary directory,
// C:\BBS\MWORK\FAREA.DAT holds records of seeded random bytes, COMSPEC names the built
// areaflag-cmd, and areaflag runs in an 80 x 25 pseudo-terminal read by libvterm.
#include <sys/stat.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/terminal_session.h"

namespace areaflag::testing {

constexpr std::size_t RecordBytes = 4096;
constexpr std::size_t FlagsAt = 1262;
constexpr unsigned char Bit4 = 0x10;

// Records of random bytes: every field, fill byte and spare bit is something other than
// what a clean record would hold, so any byte the run should not touch shows up.
inline std::string RandomRecords(int count, std::uint32_t seed = 20261222) {
    std::mt19937 random(seed);
    std::string bytes(static_cast<std::size_t>(count) * RecordBytes, '\0');
    for (char& b : bytes)
        b = static_cast<char>(random() & 0xFF);
    return bytes;
}

// The data file as it must be after a run over `first`..`last` with the switch `on`.
inline std::string WithBit4(std::string bytes, int first, int last, bool on) {
    for (int area = first; area <= last; ++area) {
        char& flags = bytes[static_cast<std::size_t>(area - 1) * RecordBytes + FlagsAt];
        flags = static_cast<char>(on ? (flags | Bit4) : (flags & ~Bit4));
    }
    return bytes;
}

// Lines joined with CR LF after each, as the board's tools write them.
inline std::string ConfigText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

struct RunOutcome {
    ExitResult exit;
    std::vector<std::string> rows;
    int cursorColumn = 0;
    int cursorRow = 0;
    bool cursorVisible = false;
    std::string raw;
};

class BoardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ::chmod(dir_.path().c_str(), 0755);
        board_ = dir_.File("BBS");
        mwork_ = board_ + "/MWORK";
        dataFile_ = mwork_ + "/FAREA.DAT";
        backupFile_ = mwork_ + "/FAREA.001";  // the name a new backup is created under
        ::mkdir(board_.c_str(), 0755);
        ::mkdir(mwork_.c_str(), 0755);
    }

    void WriteData(const std::string& bytes) { WriteFile(dataFile_, bytes); }
    std::string Data() const { return ReadWholeFile(dataFile_).value_or("<missing>"); }
    std::optional<std::string> Backup() const { return ReadWholeFile(backupFile_); }

    SessionOptions Options(const std::string& configBytes) {
        WriteFile(dir_.File("RUN.CFG"), configBytes);
        SessionOptions options;
        options.argv = {AREAFLAG_BIN, "C:\\RUN.CFG"};
        options.environment["AREAFLAG_DRIVE_C"] = dir_.path();
        options.environment["COMSPEC"] = std::string(AREAFLAG_CMD_BIN);
        options.environment["TERM"] = "xterm";
        options.environment["LANG"] = "C.UTF-8";
        options.environment["LC_ALL"] = std::nullopt;
        return options;
    }

    static RunOutcome Run(SessionOptions options) {
        TerminalSession session(std::move(options));
        RunOutcome outcome;
        if (!session.Start())
            return outcome;
        outcome.exit = session.Wait();
        outcome.rows = session.Rows();
        outcome.cursorColumn = session.CursorColumn();
        outcome.cursorRow = session.CursorRow();
        outcome.cursorVisible = session.CursorVisible();
        outcome.raw = session.RawOutput();
        return outcome;
    }

    RunOutcome RunConfig(const std::string& configBytes) { return Run(Options(configBytes)); }

    // The line a complete run over `first`..`last` of the data `before` ends with.
    std::string CompletionLine(const std::string& before, int first, int last, bool on) const {
        int changed = 0;
        for (int area = first; area <= last; ++area) {
            const char flags = before[static_cast<std::size_t>(area - 1) * RecordBytes + FlagsAt];
            changed += ((flags & Bit4) != 0) != on ? 1 : 0;
        }
        const int already = last - first + 1 - changed;
        return "areaflag: areas " + std::to_string(first) + " to " + std::to_string(last) + " of " +
               dataFile_ + ": bit 4 " + (on ? "set" : "cleared") + ", " + std::to_string(changed) +
               " changed, " + std::to_string(already) + (already == 1 ? " was " : " were ") +
               (on ? "set" : "clear") + " already; backup " + backupFile_;
    }

    TempDir dir_;
    std::string board_, mwork_, dataFile_, backupFile_;
};

// The run's last words: the line on standard error below the screen's last row, which
// begins with "areaflag: ".
constexpr char LastWordsStart[] = "areaflag: ";

// The rows of the screen from the first on, with the empty rows at the bottom left out,
// and the run's last words below them, if any, too.
inline std::vector<std::string> UsedRows(const RunOutcome& outcome) {
    std::vector<std::string> rows = outcome.rows;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (rows[row].rfind(LastWordsStart, 0) == 0) {
            rows.resize(row);
            break;
        }
    }
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    return rows;
}

// The run's last words as the screen shows them, its rows joined (a screen wide enough
// not to wrap them shows them whole); empty when there are none.
inline std::string LastWordsOf(const RunOutcome& outcome) {
    std::string words;
    bool started = false;
    for (const std::string& row : outcome.rows) {
        started = started || row.rfind(LastWordsStart, 0) == 0;
        if (started)
            words += row;
    }
    return words;
}

}  // namespace areaflag::testing
