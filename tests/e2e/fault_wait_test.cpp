// A run that waits for another program (a lock, or a lease on the data file) says so: on
// a terminal a line below the last one, renewed each second and gone when the wait is
// over; in a log a line when the wait has begun and one when it ended. Ctrl+C, ignored all
// through a run otherwise, ends it during a wait, at that safe point.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/fault_support.h"
#include "e2e/other_user.h"
#include "support/lease_holder.h"

namespace areaflag::testing {
namespace {

constexpr int LockedArea = 12000;
constexpr int LoopAreas = 16000;

struct flock Range(short type, off_t start, off_t length) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = length;
    return range;
}

struct flock RecordRange(int area) {
    return Range(F_WRLCK, static_cast<off_t>(area - 1) * static_cast<off_t>(RecordBytes),
                 static_cast<off_t>(RecordBytes));
}

// The row of the screen that holds `text`, 1-based; 0 for none.
int RowWith(const std::vector<std::string>& rows, const std::string& text) {
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (rows[row].find(text) != std::string::npos)
            return static_cast<int>(row) + 1;
    }
    return 0;
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(text.substr(from, end - from));
    if (from < text.size())
        lines.push_back(text.substr(from));
    return lines;
}

class FaultWaitTest : public BoardTest {
  protected:
    void SetUp() override {
        BoardTest::SetUp();
        before_ = WithBit4(RandomRecords(LoopAreas, 41), 1, LoopAreas, false);
        WriteData(before_);
        fd_ = ::open(dataFile_.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd_, 0);
    }
    void TearDown() override {
        if (fd_ >= 0)
            ::close(fd_);
    }

    // Starts the run, holds it in its loop well before LockedArea, takes that record with
    // `command` (a lock of an open file or a classic one) and lets the run go on.
    bool StartWithLockedRecord(TerminalSession& session, int command) {
        if (!session.Start() || !HoldInTheLoop(session, dataFile_) ||
            RecordBit4(dataFile_, LockedArea) != false)
            return false;
        struct flock lock = RecordRange(LockedArea);
        const bool locked = ::fcntl(fd_, command, &lock) == 0;
        session.SendInput("\x11");
        return locked;
    }

    SessionOptions LoopOptions() {
        return Options(ConfigText({"C:\\BBS", "on", "1", std::to_string(LoopAreas)}));
    }

    std::string before_;
    int fd_ = -1;
};

TEST_F(FaultWaitTest, HeldRecordIsShownBelowTheLastLineEachSecondAndGoesWhenFree) {
    TerminalSession session(LoopOptions());
    ASSERT_TRUE(StartWithLockedRecord(session, F_SETLK));
    // A classic lock names its holder: this test's process.
    const std::string held = "waiting for area 12,000, held by another program (process " +
                             std::to_string(::getpid()) + "): ";
    ASSERT_TRUE(session.WaitForText(held + "0 s of 30")) << session.ScreenText();
    ASSERT_TRUE(session.WaitForText(held + "1 s of 30")) << session.ScreenText();
    const std::vector<std::string> rows = session.Rows();
    const int waitRow = RowWith(rows, held);
    ASSERT_GT(waitRow, 1);
    EXPECT_EQ(rows[static_cast<std::size_t>(waitRow - 2)], "Processing File Area # 12000");
    EXPECT_EQ(session.CursorRow(), waitRow) << "the wait line stands on the cursor's row";
    EXPECT_TRUE(HoldsBytes(Data(), WithBit4(before_, 1, LockedArea - 1, true)));

    ::close(fd_);
    fd_ = -1;
    const ExitResult exit = session.Wait();
    EXPECT_TRUE(exit.exited && exit.status == 0) << session.ScreenText();
    EXPECT_EQ(RowWith(session.Rows(), "waiting for"), 0) << session.ScreenText();
    EXPECT_EQ(LastProgressArea(session.Rows()), LoopAreas);
    EXPECT_TRUE(HoldsBytes(Data(), WithBit4(before_, 1, LoopAreas, true)));
}

// Ctrl+C, typed at the terminal, while the run waits for a record of the loop, for the
// whole file to be locked for the backup (a node holds a record), and for the run lock (a
// board program locks the whole file): the run ends there with failure 70 at that wait,
// in words, and nothing of what it waited for is written.
TEST_F(FaultWaitTest, CtrlCDuringAWaitEndsTheRunThereAndWritesNothingOfIt) {
    const struct {
        const char* what;
        std::string waitWords;
        std::string report;
        std::string words;
        int areasDone;
    } cases[] = {
        {"record of the loop",
         "waiting for area 12,000, held by another program: ", "Error 70 at pgm-ctr: 65549",
         "stopped by Ctrl+C while waiting for area 12,000 of " + dataFile_ +
             ": held by another program; nothing of that area was written",
         LockedArea - 1},
        {"backup's lock", "waiting for FAREA.DAT for the backup, held by another program: ",
         "Error 70 at pgm-ctr: 10",
         "stopped by Ctrl+C while waiting to lock " + dataFile_ +
             " for its backup: held by another program; nothing was copied or changed",
         0},
        {"run lock",
         "waiting for FAREA.DAT for the run, held by another program: ", "Error 70 at pgm-ctr: 8",
         "stopped by Ctrl+C while waiting to lock " + dataFile_ +
             " for the run: held by another program; nothing was copied or changed",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteData(before_);
        ::unlink(backupFile_.c_str());
        ::close(fd_);
        fd_ = ::open(dataFile_.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd_, 0);
        TerminalSession session(LoopOptions());
        if (c.areasDone > 0) {
            ASSERT_TRUE(StartWithLockedRecord(session, F_OFD_SETLK));
        } else {
            struct flock lock = c.report.back() == '0' ? RecordRange(60) : Range(F_WRLCK, 0, 0);
            ASSERT_EQ(::fcntl(fd_, F_OFD_SETLK, &lock), 0);
            ASSERT_TRUE(session.Start());
        }
        ASSERT_TRUE(session.WaitForText(c.waitWords)) << session.ScreenText();
        session.SendInput("\x03");
        RunOutcome outcome;
        outcome.exit = session.Wait();
        outcome.rows = session.Rows();
        EXPECT_TRUE(outcome.exit.exited && outcome.exit.status == 70)
            << outcome.exit.status << " signal " << outcome.exit.signal;
        const std::vector<std::string> rows = UsedRows(outcome);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back(), c.report);
        EXPECT_EQ(RowWith(rows, "waiting for"), 0) << session.ScreenText();
        const std::string words = LastWordsOf(outcome);
        EXPECT_EQ(words, "areaflag: " + c.words);
        if (c.areasDone > 0) {
            EXPECT_TRUE(HoldsBytes(Data(), WithBit4(before_, 1, c.areasDone, true)));
            EXPECT_TRUE(HoldsBytes(Backup(), before_));
        } else {
            EXPECT_TRUE(HoldsBytes(Data(), before_));
            EXPECT_FALSE(Backup().has_value()) << "a backup was made";
        }
    }
}

// A log gets one line when a wait has begun and one when it ended, between the lines the
// run printed before and after it; the completion line stays the last.
TEST_F(FaultWaitTest, WaitInALogIsALineAtItsBeginAndOneAtItsEnd) {
    constexpr int Areas = 100;
    struct flock lock = RecordRange(60);
    ASSERT_EQ(::fcntl(fd_, F_OFD_SETLK, &lock), 0);
    SessionOptions options = Options(ConfigText({"C:\\BBS", "on", "1", std::to_string(Areas)}));
    options.noControllingTerminal = true;
    TerminalSession session(options);
    ASSERT_TRUE(session.Start());
    const std::string begun =
        "areaflag: waiting for FAREA.DAT for the backup, held by another program, up to 30 s";
    ASSERT_TRUE(session.WaitForText(begun)) << session.ErrorOutput();
    ::close(fd_);
    fd_ = -1;
    const ExitResult exit = session.Wait();
    EXPECT_TRUE(exit.exited && exit.status == 0) << session.ErrorOutput();
    const std::vector<std::string> lines = LinesOf(session.ErrorOutput());
    const std::vector<std::string> expectedStart = {"Backing up FAREA.DAT to FAREA.001", "", "",
                                                    begun};
    ASSERT_GE(lines.size(), expectedStart.size() + 2);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), expectedStart);
    EXPECT_EQ(lines[4].rfind("areaflag: FAREA.DAT for the backup free after ", 0), 0u) << lines[4];
    EXPECT_EQ(lines[5], "Processing File Area # 1 ");
    EXPECT_EQ(lines.back(), CompletionLine(before_, 1, Areas, true));
}

// The data file's owner, user nobody, holds a read lease on it, as a file server holds one
// for a client, and gives it up only when the test says so: the run's first open of the
// file, for the count, waits for it.
class FaultLeaseWaitTest : public BoardTest {
  protected:
    static constexpr int Areas = 40;

    void SetUp() override {
        BoardTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "a lease held by another user needs root to make that user";
        before_ = WithBit4(RandomRecords(Areas, 51), 1, Areas, false);
        WriteData(before_);
        ASSERT_EQ(::chown(dataFile_.c_str(), Nobody, Nobody), 0);
        if (!holder_.Take(dataFile_, Nobody, LeaseHolder::GivingUp::WhenTold))
            GTEST_SKIP() << "the file system here grants no lease";
        std::ifstream breakTime("/proc/sys/fs/lease-break-time");
        ASSERT_TRUE(breakTime >> leaseBreakSeconds_);
    }

    SessionOptions RunOptions() {
        return Options(ConfigText({"C:\\BBS", "on", "1", std::to_string(Areas)}));
    }

    std::string WaitWords() const {
        return "waiting for FAREA.DAT, which another program holds under a lease: ";
    }

    std::string before_;
    LeaseHolder holder_;
    int leaseBreakSeconds_ = 0;
};

TEST_F(FaultLeaseWaitTest, LeaseIsShownEachSecondAndTheRunCompletesOnceItIsGivenUp) {
    TerminalSession session(RunOptions());
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(holder_.AskedToGiveUp()) << "the run's open did not ask for the lease";
    const std::string of = " s of " + std::to_string(leaseBreakSeconds_);
    ASSERT_TRUE(session.WaitForText(WaitWords() + "0" + of)) << session.ScreenText();
    ASSERT_TRUE(session.WaitForText(WaitWords() + "1" + of)) << session.ScreenText();
    EXPECT_EQ(session.CursorRow(), RowWith(session.Rows(), WaitWords()));
    EXPECT_TRUE(HoldsBytes(Data(), before_));
    EXPECT_FALSE(Backup().has_value()) << "backed up while the open waited";

    EXPECT_TRUE(holder_.GiveUp());
    const ExitResult exit = session.Wait();
    EXPECT_TRUE(exit.exited && exit.status == 0) << session.ScreenText();
    EXPECT_EQ(RowWith(session.Rows(), "waiting for"), 0) << session.ScreenText();
    EXPECT_EQ(LastProgressArea(session.Rows()), Areas);
    EXPECT_TRUE(HoldsBytes(Data(), WithBit4(before_, 1, Areas, true)));
    EXPECT_TRUE(HoldsBytes(Backup(), before_));
}

// In a log, the wait comes before anything the run prints, as the count's open is the
// run's first; the line at its end says that the file came free.
TEST_F(FaultLeaseWaitTest, LeaseInALogIsALineAtItsBeginAndOneAtItsEnd) {
    SessionOptions options = RunOptions();
    options.noControllingTerminal = true;
    TerminalSession session(options);
    ASSERT_TRUE(session.Start());
    const std::string begun =
        "areaflag: waiting for FAREA.DAT, which another program holds under a lease, up to " +
        std::to_string(leaseBreakSeconds_) + " s";
    ASSERT_TRUE(session.WaitForText(begun)) << session.ErrorOutput();
    EXPECT_TRUE(holder_.GiveUp());
    const ExitResult exit = session.Wait();
    EXPECT_TRUE(exit.exited && exit.status == 0) << session.ErrorOutput();
    const std::vector<std::string> lines = LinesOf(session.ErrorOutput());
    ASSERT_GE(lines.size(), 4u) << session.ErrorOutput();
    EXPECT_EQ(lines[0], begun);
    EXPECT_EQ(lines[1].rfind("areaflag: FAREA.DAT free after ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "Backing up FAREA.DAT to FAREA.001");
    EXPECT_EQ(lines.back(), CompletionLine(before_, 1, Areas, true));
}

// Ctrl+C while the open waits: the run ends there with failure 70 at the open, in words
// that name the file as line 1 gave it, no other access is taken instead, and nothing is
// copied or written.
TEST_F(FaultLeaseWaitTest, CtrlCDuringTheWaitEndsTheRunAtTheOpen) {
    TerminalSession session(RunOptions());
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(holder_.AskedToGiveUp()) << "the run's open did not ask for the lease";
    ASSERT_TRUE(session.WaitForText(WaitWords())) << session.ScreenText();
    session.SendInput("\x03");
    RunOutcome outcome;
    outcome.exit = session.Wait();
    outcome.rows = session.Rows();
    EXPECT_TRUE(outcome.exit.exited && outcome.exit.status == 70)
        << outcome.exit.status << " signal " << outcome.exit.signal;
    const std::vector<std::string> rows = UsedRows(outcome);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), "Error 70 at pgm-ctr: 65539");
    EXPECT_EQ(RowWith(rows, "waiting for"), 0) << session.ScreenText();
    EXPECT_EQ(LastWordsOf(outcome), "areaflag: stopped by Ctrl+C while waiting for " + dataFile_ +
                                        ": held by another program under a lease; nothing was "
                                        "copied or changed (line 1 of C:\\RUN.CFG: \"C:\\BBS\")");
    EXPECT_TRUE(holder_.GiveUp()) << "the lease was not held to the end";
    EXPECT_TRUE(HoldsBytes(Data(), before_));
    EXPECT_FALSE(Backup().has_value()) << "a backup was made";
}

}  // namespace
}  // namespace areaflag::testing
