// What is held now, probed on a real file while a child process holds locks on it: the
// probe finds each lock the run would meet, names a classic lock's holder, narrows a
// range down to its held records, and takes nothing itself.
#include "platform/lock_probes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "file_fixtures.h"

namespace areaflag::testing {
namespace {

using platform::HeldRecords;
using platform::LockIntent;
using platform::ProbeHeld;
using platform::ProbeHeldRecords;

constexpr std::uint64_t Record = 4096;

struct Lock {
    int command;  // F_SETLK (a process's lock) or F_OFD_SETLK (the open file's)
    short type;
    std::uint64_t offset;
    std::uint64_t length;  // 0: to the end and beyond
};

// A child process that opens `path`, takes `locks` and holds them until it is let go.
class LockHolder {
  public:
    LockHolder(const std::string& path, const std::vector<Lock>& locks) {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            throw std::runtime_error("no pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(path.c_str(), O_RDWR);
            char said = 'y';
            for (const Lock& lock : locks) {
                struct flock range {};
                range.l_type = lock.type;
                range.l_whence = SEEK_SET;
                range.l_start = static_cast<off_t>(lock.offset);
                range.l_len = static_cast<off_t>(lock.length);
                if (fd < 0 || ::fcntl(fd, lock.command, &range) != 0)
                    said = 'n';
            }
            if (::write(ready[1], &said, 1) != 1)
                ::_exit(1);
            // Held until the parent writes or goes: either ends the read.
            char ignored = 0;
            const ssize_t released = ::read(release[0], &ignored, 1);
            ::_exit(released >= 0 ? 0 : 1);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char said = 0;
        held_ = ::read(ready[0], &said, 1) == 1 && said == 'y';
        ::close(ready[0]);
    }
    ~LockHolder() {
        ::close(release_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    bool held() const { return held_; }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};

class LockProbes : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteBytes(path_, Bytes(40 * Record, 0x55));
        opened_ = platform::OpenFile(path_, platform::Access::ReadOnly);
        ASSERT_EQ(opened_.refusal, Refusal::None);
    }
    const platform::File& file() const { return opened_.file; }

    TempDir dir_;
    std::string path_ = dir_ / "FAREA.DAT";
    platform::FileOpen opened_;
};

TEST_F(LockProbes, ALockIsFoundForTheIntentItKeepsOutWithAClassicHoldersProcess) {
    const LockHolder holder(path_, {{F_SETLK, F_WRLCK, 5 * Record, Record},
                                    {F_OFD_SETLK, F_RDLCK, 9 * Record, Record}});
    ASSERT_TRUE(holder.held());
    struct Case {
        std::uint64_t record;
        LockIntent intent;
        Refusal refusal;
        std::int64_t holder;
    } cases[] = {
        {5, LockIntent::Writing, Refusal::SharingViolation, holder.pid()},
        {5, LockIntent::Sharing, Refusal::SharingViolation, holder.pid()},
        {9, LockIntent::Writing, Refusal::SharingViolation, 0},  // no process to name
        {9, LockIntent::Sharing, Refusal::None, 0},              // readers share
        {4, LockIntent::Writing, Refusal::None, 0},
        {6, LockIntent::Writing, Refusal::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        const platform::LockOutcome outcome =
            ProbeHeld(file(), c.record * Record, Record, c.intent);
        EXPECT_EQ(outcome.refusal, c.refusal);
        EXPECT_EQ(outcome.holder, c.holder);
    }
}

TEST_F(LockProbes, ARangeIsNarrowedDownToTheRecordsHeld) {
    // Two records in one lock, one lock of a single byte inside a record, one lock
    // straddling two records, a read lock, and a lock from record 38 to beyond the end.
    const LockHolder holder(path_, {{F_OFD_SETLK, F_WRLCK, 3 * Record, 2 * Record},
                                    {F_SETLK, F_WRLCK, 12 * Record + 100, 1},
                                    {F_OFD_SETLK, F_WRLCK, 20 * Record + 4000, 200},
                                    {F_OFD_SETLK, F_RDLCK, 30 * Record, Record},
                                    {F_OFD_SETLK, F_WRLCK, 38 * Record, 0}});
    ASSERT_TRUE(holder.held());
    const std::int64_t pid = holder.pid();
    struct Case {
        std::uint64_t offset;
        std::uint64_t records;
        LockIntent intent;
        std::vector<HeldRecords> held;
    } cases[] = {
        {0, 40, LockIntent::Writing, {{3, 2, 0}, {12, 1, pid}, {20, 2, 0}, {30, 1, 0}, {38, 2, 0}}},
        {0, 40, LockIntent::Sharing, {{3, 2, 0}, {12, 1, pid}, {20, 2, 0}, {38, 2, 0}}},
        // Counted from the first record probed, and only within the range.
        {4 * Record, 17, LockIntent::Writing, {{0, 1, 0}, {8, 1, pid}, {16, 1, 0}}},
        {22 * Record, 8, LockIntent::Writing, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset / Record) + " + " + std::to_string(c.records));
        const platform::RecordsProbe probe =
            ProbeHeldRecords(file(), c.offset, Record, c.records, c.intent);
        EXPECT_EQ(probe.refusal, Refusal::None);
        ASSERT_EQ(probe.held.size(), c.held.size());
        for (std::size_t i = 0; i < c.held.size(); ++i) {
            EXPECT_EQ(probe.held[i].first, c.held[i].first) << i;
            EXPECT_EQ(probe.held[i].count, c.held[i].count) << i;
            EXPECT_EQ(probe.held[i].holder, c.held[i].holder) << i;
        }
    }
}

TEST_F(LockProbes, TheRunLockHeldAloneIsNoLockOfTheWholeFile) {
    platform::File lockHandle;
    platform::FileOpen other = platform::OpenFile(path_, platform::Access::ReadWrite);
    ASSERT_EQ(other.refusal, Refusal::None);
    const std::uint64_t below = platform::RunLockOffset;
    {
        // Another run: its lock is of its own open file, which counts as someone else.
        ASSERT_EQ(platform::TakeRunLock(other.file, lockHandle).refusal, Refusal::None);
        EXPECT_EQ(ProbeHeld(file(), platform::RunLockOffset, 1, LockIntent::Writing).refusal,
                  Refusal::SharingViolation);
        EXPECT_EQ(ProbeHeld(file(), 0, below, LockIntent::Sharing).refusal, Refusal::None);
        EXPECT_TRUE(ProbeHeldRecords(file(), 0, Record, 40, LockIntent::Writing).held.empty());
        lockHandle.Close();
        other.file.Close();
    }
    // A board program's lock of the whole file keeps out the backup's shared lock.
    const LockHolder holder(path_, {{F_SETLK, F_WRLCK, 0, 0}});
    ASSERT_TRUE(holder.held());
    const platform::LockOutcome whole = ProbeHeld(file(), 0, below, LockIntent::Sharing);
    EXPECT_EQ(whole.refusal, Refusal::SharingViolation);
    EXPECT_EQ(whole.holder, holder.pid());
    const platform::RecordsProbe records =
        ProbeHeldRecords(file(), 0, Record, 40, LockIntent::Writing);
    ASSERT_EQ(records.held.size(), 1u);
    EXPECT_EQ(records.held[0].first, 0u);
    EXPECT_EQ(records.held[0].count, 40u);
}

TEST_F(LockProbes, AProbeTakesNothing) {
    // Probed first through every call, then the same ranges are locked by another process.
    EXPECT_EQ(ProbeHeld(file(), 0, platform::RunLockOffset, LockIntent::Writing).refusal,
              Refusal::None);
    EXPECT_TRUE(ProbeHeldRecords(file(), 0, Record, 40, LockIntent::Writing).held.empty());
    EXPECT_EQ(ProbeHeld(file(), platform::RunLockOffset, 1, LockIntent::Writing).refusal,
              Refusal::None);
    const LockHolder holder(path_, {{F_SETLK, F_WRLCK, 0, 0}});
    EXPECT_TRUE(holder.held());
    EXPECT_EQ(platform::SharingAnswerOf(path_, platform::CopyUse::ReplaceTarget).refusal,
              Refusal::None);
}

}  // namespace
}  // namespace areaflag::testing
