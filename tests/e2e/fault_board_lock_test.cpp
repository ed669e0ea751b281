// Board programs that lock the whole data file, or a wide range of it, for a moment: the
// run waits for them as for a held record, up to AREAFLAG_LOCK_WAIT seconds, and tells
// them from another run of areaflag, whose lock covers the run lock's byte alone. And the
// marks beside the run lock, which anyone who may read the file can place: the words name
// a process only when it runs areaflag.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "e2e/fault_support.h"

namespace areaflag::testing {
namespace {

// Where a run takes its lock of the board, and where it leaves its process id: at the
// offset of a read lock that far above the run lock's byte.
constexpr std::uint64_t RunLockByte = std::uint64_t{1} << 62;
constexpr std::uint64_t MarkBase = RunLockByte + 1;

constexpr int Areas = 40;

struct flock Range(short type, std::uint64_t start, std::uint64_t length) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(start);
    range.l_len = static_cast<off_t>(length);
    return range;
}

// A lock that a board program holds: the open it locks through, the kind of lock and its
// range; `length` 0 reaches to the end of any file, as a lock of the whole file does.
struct BoardLock {
    const char* what;
    int openFlags;
    int command;
    short type;
    std::uint64_t start;
    std::uint64_t length;
};

const BoardLock WholeFileLocks[] = {
    {"whole-file write lock of an open file", O_RDWR, F_OFD_SETLK, F_WRLCK, 0, 0},
    {"whole-file read lock of an open file", O_RDONLY, F_OFD_SETLK, F_RDLCK, 0, 0},
    {"classic whole-file write lock", O_RDWR, F_SETLK, F_WRLCK, 0, 0},
    {"write lock of a wide range across the run lock", O_RDWR, F_OFD_SETLK, F_WRLCK, 0,
     RunLockByte + 2},
};

bool IsAlive(pid_t pid) {
    const char state = ProcessState(pid);
    return state != 'Z' && state != '?';
}

class FaultBoardLockTest : public BoardTest {
  protected:
    SessionOptions BoardOptions(const std::string& wait = "") {
        SessionOptions options = Options(ConfigText({"C:\\BBS", "on", "1", std::to_string(Areas)}));
        if (!wait.empty())
            options.environment["AREAFLAG_LOCK_WAIT"] = wait;
        return options;
    }

    // Opens the data file as `lock` says and takes the lock; the descriptor, or -1.
    int Take(const BoardLock& lock) {
        const int fd = ::open(dataFile_.c_str(), lock.openFlags | O_CLOEXEC);
        if (fd < 0)
            return -1;
        struct flock range = Range(lock.type, lock.start, lock.length);
        if (::fcntl(fd, lock.command, &range) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
};

// Held for two seconds from before the run starts: the run is still there, nothing copied
// or changed, when the lock goes; then it completes as if nothing had been in its way.
TEST_F(FaultBoardLockTest, WholeFileLockHeldTwoSecondsIsWaitedFor) {
    const std::string before = RandomRecords(Areas, 41);
    for (const BoardLock& lock : WholeFileLocks) {
        SCOPED_TRACE(lock.what);
        WriteData(before);
        ::unlink(backupFile_.c_str());
        const int fd = Take(lock);
        ASSERT_GE(fd, 0);
        const auto locked = std::chrono::steady_clock::now();
        TerminalSession session(BoardOptions());
        ASSERT_TRUE(session.Start());
        std::this_thread::sleep_until(locked + std::chrono::seconds(2));
        EXPECT_TRUE(IsAlive(session.Pid())) << "the run did not wait for the lock";
        EXPECT_FALSE(Backup().has_value());
        EXPECT_TRUE(HoldsBytes(Data(), before));
        ::close(fd);
        const ExitResult exit = session.Wait();
        EXPECT_TRUE(exit.exited && exit.status == 0) << session.ScreenText();
        EXPECT_TRUE(HoldsBytes(Data(), WithBit4(before, 1, Areas, true)));
        EXPECT_TRUE(HoldsBytes(Backup(), before));
    }
}

// Held for good: failure 70 where the run lock is taken, once AREAFLAG_LOCK_WAIT is over,
// in words that name another program, not another run; nothing copied or changed.
TEST_F(FaultBoardLockTest, WholeFileLockHeldForGoodEndsTheRunAtTheWaitsEnd) {
    const std::string before = RandomRecords(Areas, 42);
    WriteData(before);
    for (const BoardLock& lock : WholeFileLocks) {
        SCOPED_TRACE(lock.what);
        const int fd = Take(lock);
        ASSERT_GE(fd, 0);
        const auto started = std::chrono::steady_clock::now();
        const RunOutcome outcome = Run(BoardOptions("1"));
        const auto took = std::chrono::steady_clock::now() - started;
        ::close(fd);
        EXPECT_TRUE(outcome.exit.exited && outcome.exit.status == 70) << outcome.exit.status;
        EXPECT_GE(took, std::chrono::seconds(1));
        EXPECT_LT(took, std::chrono::seconds(3));
        const std::vector<std::string> rows = UsedRows(outcome);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back(), "Error 70 at pgm-ctr: 8");
        EXPECT_EQ(LastWordsOf(outcome),
                  "areaflag: cannot lock " + dataFile_ +
                      " for the run: held by another program, which locks the whole file or a "
                      "wide range of it");
        EXPECT_TRUE(HoldsBytes(Data(), before));
        EXPECT_FALSE(Backup().has_value());
    }
}

// A reader who may only read FAREA.DAT can hold the run lock's byte with a read lock, as
// a run that cannot write does, and place marks that name any process. A real run is kept
// out at once, as by another run, but the words name no process that is not areaflag.
TEST_F(FaultBoardLockTest, ForgedMarksNameNoProcess) {
    const std::string before = RandomRecords(Areas, 43);
    WriteData(before);
    const int forger = ::open(dataFile_.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(forger, 0);
    for (const std::uint64_t pid :
         {std::uint64_t{1}, std::uint64_t{4294967295u}, static_cast<std::uint64_t>(::getpid())}) {
        struct flock mark = Range(F_RDLCK, MarkBase + pid, 1);
        ASSERT_EQ(::fcntl(forger, F_OFD_SETLK, &mark), 0) << pid;
    }
    struct flock runByte = Range(F_RDLCK, RunLockByte, 1);
    ASSERT_EQ(::fcntl(forger, F_OFD_SETLK, &runByte), 0);

    const auto started = std::chrono::steady_clock::now();
    const RunOutcome outcome = Run(BoardOptions());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5))
        << "the run waited for what looks like another run";
    ::close(forger);
    EXPECT_TRUE(outcome.exit.exited && outcome.exit.status == 70) << outcome.exit.status;
    const std::vector<std::string> rows = UsedRows(outcome);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), "Error 70 at pgm-ctr: 8");
    EXPECT_EQ(LastWordsOf(outcome), "areaflag: another run of areaflag is working on " + dataFile_ +
                                        ": a second run waits for nothing and changes nothing");
    EXPECT_TRUE(HoldsBytes(Data(), before));
    EXPECT_FALSE(Backup().has_value());
}

// Forged marks beside a true run, placed before it started (the system reports the locks
// of a range in the order their owners first took one): the second run still stops at
// once and names the first run's process, the one mark of a running areaflag.
TEST_F(FaultBoardLockTest, TrueRunIsNamedAmongForgedMarks) {
    constexpr int LoopAreas = 12000;  // long enough to hold the first run in its loop
    const std::string before = RandomRecords(LoopAreas, 44);
    WriteData(before);
    const int forger = ::open(dataFile_.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(forger, 0);
    for (const std::uint64_t pid :
         {std::uint64_t{1}, std::uint64_t{4294967295u}, static_cast<std::uint64_t>(::getpid())}) {
        struct flock mark = Range(F_RDLCK, MarkBase + pid, 1);
        ASSERT_EQ(::fcntl(forger, F_OFD_SETLK, &mark), 0) << pid;
    }
    const std::string config = ConfigText({"C:\\BBS", "on", "1", std::to_string(LoopAreas)});
    TerminalSession first(Options(config));
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(HoldInTheLoop(first, dataFile_));
    const RunOutcome second = Run(Options(config));
    ::close(forger);
    EXPECT_TRUE(second.exit.exited && second.exit.status == 70) << second.exit.status;
    EXPECT_EQ(LastWordsOf(second), "areaflag: another run of areaflag is working on " + dataFile_ +
                                       " (process " + std::to_string(first.Pid()) +
                                       "): a second run waits for nothing and changes nothing");
    first.SendInput("\x11");
    const ExitResult exit = first.Wait();
    EXPECT_TRUE(exit.exited && exit.status == 0);
    EXPECT_TRUE(HoldsBytes(Data(), WithBit4(before, 1, LoopAreas, true)));
    EXPECT_TRUE(HoldsBytes(Backup(), before));
}

}  // namespace
}  // namespace areaflag::testing
