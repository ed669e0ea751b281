// Faults of the real file system made on Linux: an unprivileged user, a read-only bind
// mount and a full tmpfs. CI runs as root, which can make all three.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include <gtest/gtest.h>

#include "area_test_support.h"
#include "messages/describe.h"
#include "platform/process.h"
#include "support/lease_holder.h"
#include "support/reachable_by_nobody.h"

namespace areaflag::testing {
namespace {

namespace fs = std::filesystem;

// Serves as both the user and the group id.
constexpr uid_t Nobody = 65534;

// The failure number an operation raises (negative when it is not the store's), or 0
// when it completes.
int FailureOf(const std::function<void()>& operation) {
    try {
        operation();
        return 0;
    } catch (const RunStop& failure) {
        const int number = ExitStatusFor(failure.number);
        return failure.site.module == AreaStoreModule ? number : -number;
    }
}

// Runs `body` in a forked child as user and group nobody. The body returns what went
// wrong (empty when all went as expected); that text comes back through a pipe.
std::string RunAsNobody(const std::function<std::string()>& body) {
    // The child works on a copy of the parent's memory, so changes it makes to the store or to
    // test results are lost to the parent. Only the files it touches and the text in this pipe get
    // back.
    int channel[2];
    if (pipe(channel) != 0)
        return std::string("pipe: ") + std::strerror(errno);
    const pid_t child = fork();
    if (child < 0)
        return std::string("fork: ") + std::strerror(errno);
    if (child == 0) {
        close(channel[0]);
        std::string problem;
        // Groups go first and the user id last, because giving up root takes away the right to
        // change the others. Setting the real, effective and saved ids together leaves no way back
        // to root.
        if (setgroups(0, nullptr) != 0 || setresgid(Nobody, Nobody, Nobody) != 0 ||
            setresuid(Nobody, Nobody, Nobody) != 0) {
            problem = std::string("dropping to nobody: ") + std::strerror(errno);
        } else {
            try {
                problem = body();
            } catch (...) {
                // An exception leaving the child would unwind into its copy of the test runner, so
                // it is turned into a report.
                problem = "unexpected exception";
            }
        }
        const char* at = problem.data();
        std::size_t left = problem.size();
        while (left > 0) {
            // A pipe may take only part of the text, so the rest is offered again from where the
            // last write ended.
            const ssize_t n = write(channel[1], at, left);
            if (n <= 0)
                break;
            at += n;
            left -= static_cast<std::size_t>(n);
        }
        // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
        // otherwise run or be flushed twice.
        _exit(0);
    }
    // While the parent holds a write end open, the read loop below would never see the end of the
    // pipe.
    close(channel[1]);
    std::string problem;
    char chunk[256];
    ssize_t n;
    // Reading comes before waitpid: a report larger than the pipe's buffer would block the child,
    // and waiting first would then hang both.
    while ((n = read(channel[0], chunk, sizeof chunk)) > 0)
        problem.append(chunk, static_cast<std::size_t>(n));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child that crashed before reporting sends no text, so this suffix keeps its empty report
    // from passing as success.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        problem += " (child did not exit cleanly)";
    return problem;
}

// Yields nothing on success, so the pieces can be added up and an empty sum means every check
// passed.
std::string Expect(bool ok, const std::string& what) {
    return ok ? std::string() : what + "; ";
}

// Root bypasses the permission bits, so the tests set them up as root and use the store inside
// RunAsNobody.
class UnprivilegedUser : public DataDirectory {
  protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to drop to user nobody";
        DataDirectory::SetUp();
        // Directories that nobody may enter but not write; the data file belongs to root.
        for (const fs::path& dir : {root, root / "MWORK"}) {
            fs::permissions(dir, fs::perms(0755));
        }
        // Open permissions on these two directories do not help when a parent directory shuts
        // others out, so the path is tried before any test relies on it.
        if (const std::string why = WhyNobodyCannotEnter(root / "MWORK"); !why.empty())
            GTEST_SKIP() << why << " (set TMPDIR to a directory that others may enter)";
        WriteRecords({RandomRecord(1), RandomRecord(2), RandomRecord(3)});
        // Kept to show afterwards that a refused operation changed no byte of the file.
        original = ReadBytes(DataFile());
    }
    Bytes original;
};

TEST_F(UnprivilegedUser, ReadOnlyDataFileCountsAndReadsAndRefusesTheFirstWrite) {
    fs::permissions(DataFile(), fs::perms(0444));
    const std::string problem = RunAsNobody([&] {
        std::string p;
        const int open = FailureOf([&] { OpenAndReadRecord(store, 1); });
        p += Expect(open == 0, "open failed with " + std::to_string(open));
        // The later steps need an open file; without this return they would bury the real cause
        // under further errors.
        if (open != 0)
            return p;
        p += Expect(BytesOf(store.AreaBuffer) == BytesOf(RandomRecord(1)), "record 1 differs");
        p += Expect(CountAreas(store) == 3, "count is not 3");
        ReadRecord(store, 3);
        p += Expect(BytesOf(store.AreaBuffer) == BytesOf(RandomRecord(3)), "record 3 differs");
        SetFlagBit4(store.AreaBuffer, 1);
        // The open succeeds although the file is read-only, so the lack of write access shows only
        // at this first write.
        const int write = FailureOf([&] { WriteRecordAndClose(store, 3); });
        p += Expect(write == 75, "first write gave " + std::to_string(write) + ", not 75");
        return p;
    });
    EXPECT_EQ(problem, "");
    EXPECT_EQ(ReadBytes(DataFile()), original);
}

TEST_F(UnprivilegedUser, WriteOnlyDataFileIsWrittenAndRefusesReads) {
    fs::permissions(DataFile(), fs::perms(0222));
    const std::string problem = RunAsNobody([&] {
        std::string p;
        const int open = FailureOf([&] { OpenAreaFile(store); });
        p += Expect(open == 0, "open failed with " + std::to_string(open));
        if (open != 0)
            return p;
        // The count is expected to work without read permission, while reading a record below must
        // be refused.
        p += Expect(CountAreas(store) == 3, "count is not 3");
        store.AreaBuffer = RandomRecord(9);
        const int write = FailureOf([&] { WriteRecord(store, 2); });
        p += Expect(write == 0, "write failed with " + std::to_string(write));
        const int read = FailureOf([&] { ReadRecord(store, 1); });
        p += Expect(read == 75, "read gave " + std::to_string(read) + ", not 75");
        return p;
    });
    EXPECT_EQ(problem, "");
    Bytes expected = original;
    const Bytes written = BytesOf(RandomRecord(9));
    // Record 2 starts at (2 - 1) * 4096 = 4096; the records on either side must keep their bytes.
    std::copy(written.begin(), written.end(), expected.begin() + 4096);
    EXPECT_EQ(ReadBytes(DataFile()), expected);
}

TEST_F(UnprivilegedUser, NoAccessAtAllIsFailure75) {
    fs::permissions(DataFile(), fs::perms(0000));
    const std::string problem = RunAsNobody([&] {
        const int open = FailureOf([&] { OpenAndReadRecord(store, 1); });
        return Expect(open == 75, "open gave " + std::to_string(open) + ", not 75");
    });
    EXPECT_EQ(problem, "");
    EXPECT_EQ(ReadBytes(DataFile()), original);
}

TEST_F(UnprivilegedUser, MissingDataFileThatCannotBeCreatedIsFailure75) {
    // The directory is writable by root alone, so nobody can neither find the file nor create it.
    fs::remove(DataFile());
    const std::string problem = RunAsNobody([&] {
        const int open = FailureOf([&] { OpenAndReadRecord(store, 1); });
        return Expect(open == 75, "open gave " + std::to_string(open) + ", not 75");
    });
    EXPECT_EQ(problem, "");
    EXPECT_FALSE(fs::exists(DataFile()));
}

// A directory of the data directory's own, mounted somewhere below the base directory.
class MountedDirectory : public DataDirectory {
  protected:
    void TearDown() override {
        // A lazy unmount succeeds even while the store still has a file open below the mount
        // point.
        if (!mounted.empty())
            umount2(mounted.c_str(), MNT_DETACH);
        DataDirectory::TearDown();
    }
    // Mounts and records the mount point for the tear-down; false when the system refuses.
    bool Mount(const char* source, const fs::path& target, const char* type, unsigned long flags,
               const char* options) {
        fs::create_directories(target);
        if (mount(source, target.c_str(), type, flags, options) != 0) {
            why = std::strerror(errno);
            return false;
        }
        // Set only after a successful mount, so the tear-down never tries to unmount a plain
        // directory.
        mounted = target;
        return true;
    }
    fs::path mounted;
    std::string why;
};

using ReadOnlyMount = MountedDirectory;

TEST_F(ReadOnlyMount, FallBackReachesReadOnlyAndAWriteIsRefused) {
    const fs::path data = root / "data";
    fs::create_directories(data / "MWORK");
    WriteBytes(data / "MWORK" / "FAREA.DAT", BytesOf(RandomRecord(5)));
    const fs::path view = root / "view";
    if (!Mount(data.c_str(), view, nullptr, MS_BIND, nullptr)) {
        GTEST_SKIP() << "cannot bind-mount: " << why;
    }
    // Linux ignores the read-only flag when a bind mount is first made, so a second call has to
    // set it. If that is refused, the tear-down still removes the first mount.
    if (mount(nullptr, view.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        GTEST_SKIP() << "cannot remount read-only: " << std::strerror(errno);
    }
    // The store goes through the read-only view, while the test checks and removes the file
    // through the writable directory behind it.
    UseBasePath(view.string());

    OpenAndReadRecord(store, 1);
    EXPECT_EQ(BytesOf(store.AreaBuffer), BytesOf(RandomRecord(5)));
    EXPECT_EQ(CountAreas(store), 1);
    // The open fell back to read-only access; a write on that handle is access denied.
    SetFlagBit4(store.AreaBuffer, 1);
    ExpectStoreFailure(75, [&] { WriteRecord(store, 1); });
    EXPECT_EQ(ReadBytes(data / "MWORK" / "FAREA.DAT"), BytesOf(RandomRecord(5)));

    // A missing data file cannot be created on write-protected media.
    fs::remove(data / "MWORK" / "FAREA.DAT");
    // Here the file system itself is read-only, which gives 70, unlike the 75 for missing
    // permission.
    ExpectStoreFailure(70, [&] { OpenAndReadRecord(store, 1); });
}

using FullDisk = MountedDirectory;

TEST_F(FullDisk, WriteThatFindsNoRoomIsFailure61) {
    const fs::path disk = root / "disk";
    if (!Mount("tmpfs", disk, "tmpfs", 0, "size=256k"))
        GTEST_SKIP() << "cannot mount tmpfs: " << why;
    fs::create_directories(disk / "MWORK");
    WriteBytes(disk / "MWORK" / "FAREA.DAT", BytesOf(RandomRecord(10)));
    // Take every block that is left.
    const int filler = open((disk / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(filler, 0);
    const Bytes chunk(4096, 0xEE);
    // A short write still counts as progress; the loop ends when no byte fits any more.
    while (write(filler, chunk.data(), chunk.size()) > 0) {
    }
    close(filler);
    UseBasePath(disk.string());

    OpenAreaFile(store);
    store.AreaBuffer = RandomRecord(11);
    WriteRecord(store, 1);  // in place: the record's blocks are there already
    // Record 3 lies beyond the end of the one-record file, so writing it needs new blocks that the
    // filler has taken.
    ExpectStoreFailure(61, [&] { WriteRecord(store, 3); });
    const Bytes after = ReadBytes(disk / "MWORK" / "FAREA.DAT");
    // Only the first record is compared, because the refused write may or may not have changed the
    // file's length.
    ASSERT_GE(after.size(), 4096u);
    EXPECT_EQ(Bytes(after.begin(), after.begin() + 4096), BytesOf(RandomRecord(11)));
}

// User nobody, the data file's owner, holds a read lease on it as a file server holds one
// for a client. The open for area 7 of the loop waits for it and tells the store's
// observer; Ctrl+C, pressed as the wait begins, or the holder giving the lease up then,
// ends the wait.
class LeaseOnDataFile : public DataDirectory {
  protected:
    // What the store's observer was told, in order: "begins <seconds>", "ends <how>".
    struct NotedWaits final : platform::WaitObserver {
        std::vector<std::string>* told = nullptr;
        std::function<void()> atBegin;
        void WaitBegins(const platform::WaitSubject& subject, std::int64_t) override {
            told->push_back((subject.what == platform::WaitFor::Lease ? "begins " : "other ") +
                            std::to_string(subject.seconds));
            atBegin();
        }
        void StillWaiting(const platform::WaitSubject&, int) override {}
        void WaitEnds(const platform::WaitSubject&, int, platform::WaitEnd end) override {
            told->push_back(end == platform::WaitEnd::Free      ? "ends free"
                            : end == platform::WaitEnd::Stopped ? "ends stopped"
                                                                : "ends given up");
        }
    };

    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "a lease held by another user needs root to make that user";
        // A background job ignores Ctrl+C from its start, and a run keeps it ignored.
        struct sigaction interrupt {};
        if (::sigaction(SIGINT, nullptr, &interrupt) != 0 || interrupt.sa_handler == SIG_IGN)
            GTEST_SKIP() << "Ctrl+C is ignored in this process";
        breakKeys.emplace();
        DataDirectory::SetUp();
        for (const fs::path& dir : {root, root / "MWORK"})
            fs::permissions(dir, fs::perms(0755));
        if (const std::string why = WhyNobodyCannotEnter(root / "MWORK"); !why.empty())
            GTEST_SKIP() << why << " (set TMPDIR to a directory that others may enter)";
        std::vector<AreaRecord> records;
        for (std::uint32_t seed = 1; seed <= 8; ++seed)
            records.push_back(RandomRecord(seed));
        WriteRecords(records);
        ASSERT_EQ(::chown(DataFile().c_str(), Nobody, Nobody), 0);
        struct stat info {};
        ASSERT_EQ(::stat(DataFile().c_str(), &info), 0);
        store.backedUpFile = {true, static_cast<std::uint64_t>(info.st_dev),
                              static_cast<std::uint64_t>(info.st_ino)};
        auto waits = std::make_unique<NotedWaits>();
        waits->told = &told;
        waits->atBegin = [this] { atBegin(); };
        store.waits = std::move(waits);
        if (!holder.Take(DataFile(), Nobody, LeaseHolder::GivingUp::WhenTold))
            GTEST_SKIP() << "the file system here grants no lease";
        std::ifstream breakTime("/proc/sys/fs/lease-break-time");
        ASSERT_TRUE(breakTime >> leaseBreakSeconds);
    }

    std::optional<platform::BreakKeysIgnored> breakKeys;  // as a run ignores them
    LeaseHolder holder;
    std::vector<std::string> told;
    std::function<void()> atBegin;
    int leaseBreakSeconds = 0;
};

TEST_F(LeaseOnDataFile, GivenUpDuringTheWaitTheAreaIsOpenedForReadingAndWriting) {
    bool givenUp = false;
    atBegin = [&] { givenUp = holder.GiveUp(); };
    OpenAndReadRecord(store, 7, AreaFileOpening::BackedUpFile);
    EXPECT_TRUE(givenUp) << "the holder was not asked to give the lease up";
    EXPECT_EQ(store.AreaFile.access(), platform::Access::ReadWrite);
    EXPECT_EQ(BytesOf(store.AreaBuffer), BytesOf(RandomRecord(7)));
    EXPECT_EQ(told, (std::vector<std::string>{"begins " + std::to_string(leaseBreakSeconds),
                                              "ends free"}));
}

TEST_F(LeaseOnDataFile, CtrlCDuringTheWaitFailsTheOpenOfThatArea) {
    atBegin = [] { ::raise(SIGINT); };
    try {
        OpenAndReadRecord(store, 7, AreaFileOpening::BackedUpFile);
        ADD_FAILURE() << "the open completed";
    } catch (const RunStop& failure) {
        EXPECT_EQ(ExitStatusFor(failure.number), 70);
        EXPECT_EQ(FailureLocation(failure.site), 65539u);
        EXPECT_EQ(Describe(failure, TextEncoding::Utf8),
                  "stopped by Ctrl+C while waiting for area 7 of " + DataFile().string() +
                      ": held by another program under a lease; nothing of that area was "
                      "written");
    }
    EXPECT_FALSE(store.AreaFile.IsOpen()) << "another access was taken instead";
    EXPECT_EQ(told, (std::vector<std::string>{"begins " + std::to_string(leaseBreakSeconds),
                                              "ends stopped"}));
    EXPECT_TRUE(holder.GiveUp()) << "the holder was not asked to give the lease up";
}

}  // namespace
}  // namespace areaflag::testing
