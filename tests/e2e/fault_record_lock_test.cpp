// Board programs that lock the records they change, as dosemu2 maps a DOS program's record
// locks and as Samba takes those of its clients: an open-file-description write lock of
// the record's 4096 bytes. areaflag takes the same lock around each area's read, change
// and write, so neither side loses the other's update; a lock held longer is waited for,
// up to AREAFLAG_LOCK_WAIT seconds, and then ends the run at that area.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "e2e/fault_support.h"

namespace areaflag::testing {
namespace {

constexpr std::size_t NodeByte = 100;  // a byte of ShortText, which the node counts up

struct flock RecordRange(short type, int area) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(area - 1) * static_cast<off_t>(RecordBytes);
    range.l_len = static_cast<off_t>(RecordBytes);
    return range;
}

// Records of random bytes with bit 4 clear in every one, so that how far a run over them
// has come shows in the file itself.
std::string ClearedRecords(int count, std::uint32_t seed) {
    return WithBit4(RandomRecords(count, seed), 1, count, false);
}

// Far enough into the loop that a run held once its loop has written a record has not
// reached it yet even on a fast machine.
constexpr int LockedArea = 12000;
constexpr int LoopAreas = 16000;

class FaultRecordLockTest : public BoardTest {
  protected:
    // Starts a run over 1..LoopAreas, holds it in its loop (Ctrl+S) well before LockedArea,
    // has `lock` take that record, and lets the run go on.
    template <typename Lock>
    bool StartWithLockedRecord(TerminalSession& session, Lock lock) {
        if (!session.Start() || !HoldInTheLoop(session, dataFile_) ||
            RecordBit4(dataFile_, LockedArea) != false)
            return false;
        const bool locked = lock();
        session.SendInput("\x11");
        return locked;
    }

    SessionOptions LoopOptions() {
        return Options(ConfigText({"C:\\BBS", "on", "1", std::to_string(LoopAreas)}));
    }
};

// The node: until told to stop, finds the first record whose bit 4 is still clear (the
// area areaflag is at) and makes a locked read, change and write of it and the two after
// it, counting each update it made in `updates`. Plain calls only: it runs in a child
// between fork and exit.
void RunNode(const std::string& dataFile, int areas, volatile int* stop, int* updates) {
    const int fd = ::open(dataFile.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        ::_exit(2);
    unsigned char record[RecordBytes];
    while (*stop == 0) {
        int low = 1;
        int high = areas + 1;
        while (low < high) {
            const int middle = (low + high) / 2;
            unsigned char flags = 0;
            if (::pread(fd, &flags, 1, static_cast<off_t>(middle - 1) * RecordBytes + FlagsAt) != 1)
                ::_exit(3);
            if ((flags & Bit4) != 0)
                low = middle + 1;
            else
                high = middle;
        }
        for (int area = low; area < low + 3 && area <= areas; ++area) {
            struct flock lock = RecordRange(F_WRLCK, area);
            if (::fcntl(fd, F_OFD_SETLKW, &lock) != 0)
                ::_exit(4);
            const off_t offset = static_cast<off_t>(area - 1) * RecordBytes;
            if (::pread(fd, record, RecordBytes, offset) != static_cast<ssize_t>(RecordBytes))
                ::_exit(5);
            record[NodeByte] = static_cast<unsigned char>(record[NodeByte] + 1);
            if (::pwrite(fd, record, RecordBytes, offset) != static_cast<ssize_t>(RecordBytes))
                ::_exit(6);
            struct flock unlock = RecordRange(F_UNLCK, area);
            ::fcntl(fd, F_OFD_SETLK, &unlock);
            updates[area] += 1;
        }
        // A node's program does other work between its updates.
        struct timespec pause = {0, 100000};
        ::nanosleep(&pause, nullptr);
    }
    ::_exit(0);
}

TEST_F(FaultRecordLockTest, LockingNodeDuringAWholeRunLosesNothingEitherWay) {
    constexpr int Areas = 32767;
    const std::string before = ClearedRecords(Areas, 31);
    WriteData(before);
    // What the node did, shared with it: a stop flag and one counter per area.
    const std::size_t bytes = sizeof(int) * (Areas + 2);
    void* shared =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* stop = static_cast<volatile int*>(shared);
    int* updates = static_cast<int*>(shared) + 1;

    TerminalSession session(Options(ConfigText({"C:\\BBS", "on", "1", std::to_string(Areas)})));
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(WaitForLoop(session, dataFile_));
    const pid_t node = ::fork();
    ASSERT_GE(node, 0);
    if (node == 0)
        RunNode(dataFile_, Areas, stop, updates);
    const ExitResult exit = session.Wait();
    *stop = 1;
    int nodeStatus = 0;
    ::waitpid(node, &nodeStatus, 0);
    EXPECT_TRUE(WIFEXITED(nodeStatus) && WEXITSTATUS(nodeStatus) == 0) << nodeStatus;
    EXPECT_TRUE(exit.exited && exit.status == 0) << session.ScreenText();

    // Every area has bit 4, and every update of the node is there: the byte it counts up
    // holds its start value plus the node's updates, and nothing else changed.
    std::string expected = WithBit4(before, 1, Areas, true);
    int total = 0;
    for (int area = 1; area <= Areas; ++area) {
        char& counted = expected[static_cast<std::size_t>(area - 1) * RecordBytes + NodeByte];
        counted = static_cast<char>(static_cast<unsigned char>(counted) + updates[area]);
        total += updates[area];
    }
    EXPECT_TRUE(HoldsBytes(Data(), expected));
    EXPECT_GE(total, 100) << "the node made too few updates to meet the run";
    std::printf("locked updates by the node during the run: %d\n", total);
    ::munmap(shared, bytes);
}

TEST_F(FaultRecordLockTest, RecordHeldTwoSecondsIsWaitedFor) {
    const std::string before = ClearedRecords(LoopAreas, 32);
    WriteData(before);
    const int fd = ::open(dataFile_.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    TerminalSession session(LoopOptions());
    std::chrono::steady_clock::time_point locked;
    ASSERT_TRUE(StartWithLockedRecord(session, [&] {
        struct flock lock = RecordRange(F_WRLCK, LockedArea);
        locked = std::chrono::steady_clock::now();
        return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
    }));
    ASSERT_TRUE(session.WaitUntil([&] { return LastProgressArea(session.Rows()) >= LockedArea; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Held at the locked area: the areas before it done, it and the ones after it not yet.
    EXPECT_EQ(LastProgressArea(session.Rows()), LockedArea);
    EXPECT_TRUE(HoldsBytes(Data(), WithBit4(before, 1, LockedArea - 1, true)));
    std::this_thread::sleep_until(locked + std::chrono::seconds(2));
    ::close(fd);
    const ExitResult exit = session.Wait();
    EXPECT_TRUE(exit.exited && exit.status == 0) << session.ScreenText();
    EXPECT_TRUE(HoldsBytes(Data(), WithBit4(before, 1, LoopAreas, true)));
}

// Held for good, by a lock of an open file (the holder unknown) or a classic one (the
// system names the holder): failure 70 at the lock once the wait is over (at once with
// AREAFLAG_LOCK_WAIT=0), the areas before it done, it and every later one untouched.
TEST_F(FaultRecordLockTest, RecordHeldForGoodEndsTheRunAtItWithinTheWait) {
    const std::string before = ClearedRecords(LoopAreas, 33);
    const struct {
        const char* what;
        int command;
        int wait;
    } cases[] = {{"lock of an open file", F_OFD_SETLK, 1},
                 {"classic lock", F_SETLK, 1},
                 {"no wait", F_OFD_SETLK, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteData(before);
        ::unlink(backupFile_.c_str());
        const int fd = ::open(dataFile_.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        SessionOptions options = LoopOptions();
        options.environment["AREAFLAG_LOCK_WAIT"] = std::to_string(c.wait);
        TerminalSession session(options);
        std::chrono::steady_clock::time_point started;
        ASSERT_TRUE(StartWithLockedRecord(session, [&] {
            struct flock lock = RecordRange(F_WRLCK, LockedArea);
            started = std::chrono::steady_clock::now();
            return ::fcntl(fd, c.command, &lock) == 0;
        }));
        RunOutcome outcome;
        outcome.exit = session.Wait();
        outcome.rows = session.Rows();
        const auto took = std::chrono::steady_clock::now() - started;
        ::close(fd);
        EXPECT_TRUE(outcome.exit.exited && outcome.exit.status == 70) << outcome.exit.status;
        EXPECT_GE(took, std::chrono::seconds(c.wait));
        EXPECT_LT(took, std::chrono::seconds(c.wait + 2));
        const std::vector<std::string> rows = UsedRows(outcome);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back(), "Error 70 at pgm-ctr: 65549");
        const std::string words = LastWordsOf(outcome);
        EXPECT_NE(words.find("cannot lock area " + std::to_string(LockedArea) + " of"),
                  std::string::npos)
            << words;
        if (c.command == F_SETLK) {
            EXPECT_NE(words.find("(process " + std::to_string(::getpid()) + ")"), std::string::npos)
                << words;
        }
        EXPECT_TRUE(HoldsBytes(Data(), WithBit4(before, 1, LockedArea - 1, true)));
        EXPECT_TRUE(HoldsBytes(Backup(), before));
    }
}

// A node that holds a record while the backup is copied and compared makes the backup
// wait for it, not fail; once it lets go, the run completes.
TEST_F(FaultRecordLockTest, BackupWaitsForALockedRecordInsteadOfFailing) {
    constexpr int Areas = 100;
    const std::string before = ClearedRecords(Areas, 35);
    WriteData(before);
    const int fd = ::open(dataFile_.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock lock = RecordRange(F_WRLCK, 60);
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    TerminalSession session(Options(ConfigText({"C:\\BBS", "on", "1", std::to_string(Areas)})));
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.WaitForText("Backing up FAREA.DAT to FAREA.001"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(Backup().has_value()) << "the copy did not wait for the locked record";
    ::close(fd);
    const ExitResult exit = session.Wait();
    EXPECT_TRUE(exit.exited && exit.status == 0) << session.ScreenText();
    EXPECT_TRUE(HoldsBytes(Backup(), before));
}

}  // namespace
}  // namespace areaflag::testing
