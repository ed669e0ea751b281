// A run ended by SIGTERM or SIGHUP: the terminal is given back (cursor shown), the run
// leaves a line in words (what stopped it, the areas done, where the backup is) below the
// screen or as the last line of its log, and it still ends by that signal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

#include "e2e/board_fixture.h"
#include "e2e/fault_support.h"

namespace areaflag::testing {
namespace {

class FaultEndingSignalTest : public BoardTest {
  protected:
    // Whether `words` are the words of a run over first..last ended by `signal` in its
    // loop, and true of the data file: every area they call done is done, every area
    // after the next one is untouched.
    ::testing::AssertionResult TrueLoopWords(const std::string& words, int signal,
                                             const std::string& before, int first, int last) {
        const std::string lead = std::string("areaflag: ended by ") + SignalName(signal) +
                                 ": areas " + std::to_string(first) + " to ";
        const std::string rest =
            " perhaps not (the same configuration finishes them); backup " + backupFile_;
        std::smatch match;
        const std::regex counted(std::regex_replace(lead, Special(), "\\$&") + "([0-9]+) of " +
                                 std::regex_replace(dataFile_, Special(), "\\$&") +
                                 " done, ([0-9]+) to " + std::to_string(last) +
                                 std::regex_replace(rest, Special(), "\\$&"));
        if (!std::regex_match(words, match, counted))
            return ::testing::AssertionFailure() << "not the loop's words: " << words;
        const int done = std::stoi(match[1]);
        if (std::stoi(match[2]) != done + 1 || done < first || done >= last)
            return ::testing::AssertionFailure() << "areas do not follow: " << words;
        const std::string data = Data();
        if (data != WithBit4(before, first, done, true) &&
            data != WithBit4(before, first, done + 1, true))
            return ::testing::AssertionFailure()
                   << "the data file is not as the words say: " << words << "; "
                   << FirstDifference(data, WithBit4(before, first, done, true));
        return ::testing::AssertionSuccess();
    }

    static const char* SignalName(int signal) { return signal == SIGTERM ? "SIGTERM" : "SIGHUP"; }
    static const std::regex& Special() {
        static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
        return special;
    }
};

// The last line of `text`, without its line end; empty unless `text` ends with one.
std::string LastLine(const std::string& text) {
    if (text.empty() || text.back() != '\n')
        return {};
    const std::size_t start = text.rfind('\n', text.size() - 2);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       text.size() - 1 - (start == std::string::npos ? 0 : start + 1));
}

TEST_F(FaultEndingSignalTest, OnATerminalTheWordsStandBelowTheScreenAndTheRunEndsByTheSignal) {
    // More progress lines than a stopped terminal holds, so that the run can be held in
    // its loop wherever it is first seen.
    constexpr int Areas = 8000;
    const std::string before = WithBit4(RandomRecords(Areas, 61), 1, Areas, false);
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(SignalName(signal));
        WriteData(before);
        SessionOptions options = Options(ConfigText({"C:\\BBS", "on", "1", std::to_string(Areas)}));
        options.columns = 400;  // the words on one row
        TerminalSession session(options);
        ASSERT_TRUE(session.Start());
        // Held in the loop by the stopped terminal, then held still while the terminal goes
        // on and the signal is sent, so that it lands in the loop, wherever the loop has got
        // to; it is handled once the run goes on.
        ASSERT_TRUE(HoldInTheLoop(session, dataFile_)) << "the run was not held";
        ::kill(session.Pid(), SIGSTOP);
        session.SendInput("\x11");
        ASSERT_FALSE(session.CursorVisible()) << "the cursor is shown during the loop";
        session.SendSignal(signal);
        ::kill(session.Pid(), SIGCONT);
        const ExitResult result = session.Wait();
        EXPECT_FALSE(result.exited) << "exit status " << result.status;
        EXPECT_EQ(result.signal, signal);
        EXPECT_TRUE(session.CursorVisible()) << session.ScreenText();
        const std::vector<std::string> rows = session.Rows();
        // The screen scrolled up by a row, the words on a fresh line below its last row, and
        // the cursor on the line after them, where a shell's prompt goes.
        ASSERT_EQ(rows.size(), 25u);
        EXPECT_TRUE(TrueLoopWords(rows[23].substr(0, rows[23].find_last_not_of(' ') + 1), signal,
                                  before, 1, Areas))
            << session.ScreenText();
        EXPECT_EQ(rows[24].find_first_not_of(' '), std::string::npos) << session.ScreenText();
        EXPECT_EQ(session.CursorRow(), 25);
        EXPECT_EQ(session.CursorColumn(), 1);
        EXPECT_LT(LastProgressArea(rows), Areas) << "the run was not cut short";
        EXPECT_EQ(BreachOfBit4Rule(Data(), before, 1, Areas), "");
    }
}

// Standard error through a pipe, as into `tee run.log`: the reader stops reading, so that
// the run is held in a write of its loop when the signal comes, and then reads to the end.
TEST_F(FaultEndingSignalTest, InALogTheWordsAreTheLastLine) {
    constexpr int Areas = 8000;
    const std::string before = WithBit4(RandomRecords(Areas, 62), 1, Areas, false);
    const std::string fifo = dir_.File("log.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(SignalName(signal));
        WriteData(before);
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        SessionOptions options = Options(ConfigText({"C:\\BBS", "on", "1", std::to_string(Areas)}));
        options.argv = {"/bin/sh",    "-c",          "exec \"$0\" \"$1\" 2>\"$2\"",
                        AREAFLAG_BIN, "C:\\RUN.CFG", fifo};
        TerminalSession session(options);
        ASSERT_TRUE(session.Start());
        std::string log;
        auto readAvailable = [&] {
            char chunk[4096];
            ssize_t got;
            while ((got = ::read(reader, chunk, sizeof chunk)) > 0)
                log.append(chunk, static_cast<std::size_t>(got));
            return got;
        };
        // Read until the loop's lines come, then no more: the pipe fills and the run sleeps
        // in its write.
        ASSERT_TRUE(session.WaitUntil([&] {
            readAvailable();
            return log.find("Processing File Area #") != std::string::npos;
        }));
        int asleep = 0;
        for (int i = 0; i < 2000 && asleep < 5; ++i) {
            asleep = ProcessState(session.Pid()) == 'S' ? asleep + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(asleep, 5) << "the run was not held";
        session.SendSignal(signal);
        // To the end of the log: the run's last write closes the pipe.
        for (;;) {
            pollfd ready{reader, POLLIN, 0};
            ::poll(&ready, 1, 10000);
            if (readAvailable() == 0)
                break;
        }
        ::close(reader);
        const ExitResult result = session.Wait();
        EXPECT_FALSE(result.exited) << "exit status " << result.status;
        EXPECT_EQ(result.signal, signal);
        EXPECT_TRUE(TrueLoopWords(LastLine(log), signal, before, 1, Areas))
            << log.substr(log.size() > 300 ? log.size() - 300 : 0);
        EXPECT_EQ(BreachOfBit4Rule(Data(), before, 1, Areas), "");
    }
}

TEST_F(FaultEndingSignalTest, BeforeTheLoopTheWordsSayNoAreaWasChanged) {
    const std::string before = RandomRecords(12, 63);
    WriteData(before);
    // An interpreter that says it has started and then copies nothing until it is ended.
    const std::string interpreter = dir_.File("slow-copy");
    const std::string pidFile = dir_.File("interpreter.pid");
    WriteFile(interpreter, "#!/bin/sh\necho $$ >'" + pidFile + "'\necho COPYING\nexec sleep 60\n",
              true);
    SessionOptions options = Options(ConfigText({"C:\\BBS", "on", "2", "11"}));
    options.environment["COMSPEC"] = interpreter;
    const std::string log = dir_.File("run.log");
    options.argv = {"/bin/sh",    "-c",          "exec \"$0\" \"$1\" 2>\"$2\"",
                    AREAFLAG_BIN, "C:\\RUN.CFG", log};
    TerminalSession session(options);
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.WaitForText("COPYING")) << session.ScreenText();
    session.SendSignal(SIGTERM);
    const ExitResult result = session.Wait();
    if (const std::optional<std::string> pid = ReadWholeFile(pidFile))
        ::kill(std::stoi(*pid), SIGKILL);
    EXPECT_FALSE(result.exited) << "exit status " << result.status;
    EXPECT_EQ(result.signal, SIGTERM);
    EXPECT_EQ(
        ReadWholeFile(log),
        "Backing up FAREA.DAT to FAREA.001\n\n\nareaflag: ended by SIGTERM before any area of " +
            dataFile_ + " was changed\n");
    EXPECT_EQ(Data(), before);
}

}  // namespace
}  // namespace areaflag::testing
