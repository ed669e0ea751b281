// What other programs and users do to the data file that the program must not mistake or
// let through: a lease another user holds on it, a hard link planted under its name for a
// root run, a new file that could get the old one's inode number, and a cut between an
// area's read and its write; and what is not a cut, a sparse data file.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "e2e/fault_support.h"
#include "e2e/other_user.h"
#include "support/lease_holder.h"

namespace areaflag::testing {
namespace {

class FaultForeignActorsTest : public BoardTest {
  protected:
    std::string Config(int last) {
        return ConfigText({"C:\\BBS", "on", "1", std::to_string(last)});
    }
};

// The file's owner holds a read lease on it (as a file server's delegation or oplock is
// held): the run's read-write open waits until the holder gives the lease up, and the run
// completes; no fall-back to read-only access and failure 75.
TEST_F(FaultForeignActorsTest, ReadLeaseOfAnotherUserIsWaitedFor) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a lease held by another user needs root to make that user";
    const std::string before = RandomRecords(50, 41);
    WriteData(before);
    ASSERT_EQ(::chown(dataFile_.c_str(), Nobody, Nobody), 0);
    LeaseHolder holder;
    if (!holder.Take(dataFile_, Nobody, LeaseHolder::GivingUp::WhenAsked))
        GTEST_SKIP() << "the file system here grants no lease";
    const RunOutcome outcome = RunConfig(Config(50));
    EXPECT_TRUE(holder.AskedToGiveUp());
    EXPECT_TRUE(holder.GiveUp()) << "the lease was not broken";
    EXPECT_TRUE(outcome.exit.exited && outcome.exit.status == 0)
        << outcome.exit.status << " " << LastWordsOf(outcome);
    EXPECT_TRUE(HoldsBytes(Data(), WithBit4(before, 1, 50, true)));
}

// A root run on a board whose MWORK belongs to user nobody: a FAREA.DAT that is a second
// link to a root-only file is refused like someone else's symbolic link, and nothing of
// that file is read, copied or written; one of nobody's own with two links is a file of
// the board's; a missing FAREA.DAT is made for nobody.
TEST_F(FaultForeignActorsTest, RootRunRefusesAHardLinkOfAnotherOwnerAndCreatesForTheBoardsOwner) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a root run on another user's board needs root";
    ASSERT_EQ(::chown(mwork_.c_str(), Nobody, Nobody), 0);
    const std::string secret = RandomRecords(10, 42);
    const std::string secretFile = dir_.File("secret.dat");
    ASSERT_TRUE(PutFile(secretFile, secret, 0600));
    ASSERT_EQ(::link(secretFile.c_str(), dataFile_.c_str()), 0);
    const RunOutcome refused = RunConfig(Config(10));
    EXPECT_TRUE(refused.exit.exited && refused.exit.status == 75) << refused.exit.status;
    EXPECT_NE(LastWordsOf(refused).find("more than one link"), std::string::npos)
        << LastWordsOf(refused);
    EXPECT_TRUE(HoldsBytes(ReadWholeFile(secretFile), secret));
    EXPECT_FALSE(Backup().has_value());

    // The board owner's own file with a second link of theirs is used.
    ASSERT_EQ(::unlink(dataFile_.c_str()), 0);
    const std::string before = RandomRecords(10, 43);
    WriteData(before);
    ASSERT_EQ(::chown(dataFile_.c_str(), Nobody, Nobody), 0);
    ASSERT_EQ(::link(dataFile_.c_str(), (mwork_ + "/OTHER.DAT").c_str()), 0);
    const RunOutcome own = RunConfig(Config(10));
    EXPECT_TRUE(own.exit.exited && own.exit.status == 0) << LastWordsOf(own);
    EXPECT_TRUE(HoldsBytes(Data(), WithBit4(before, 1, 10, true)));

    // A FAREA.DAT the run makes belongs to MWORK's owner and group.
    ASSERT_EQ(::unlink(dataFile_.c_str()), 0);
    const RunOutcome created = RunConfig(Config(1));
    EXPECT_EQ(UsedRows(created).back(), "Invalid configuration file - Line 3!");
    struct stat info {};
    ASSERT_EQ(::stat(dataFile_.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, Nobody);
    EXPECT_EQ(info.st_gid, Nobody);
}

// The run is held between two areas while FAREA.DAT is deleted and written anew on an ext4
// file system, which hands a freed inode number straight to the next new file: the file
// that was backed up is still held open, so the new file is another one, and the run stops
// at it with failure 70 without writing it.
TEST_F(FaultForeignActorsTest, NewFileCannotTakeTheBackedUpFilesInodeNumber) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a loop-mounted ext4 image needs root";
    if (std::system("command -v mkfs.ext4 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "mkfs.ext4 (e2fsprogs) is not installed";
    const std::string image = dir_.File("ext4.img");
    ASSERT_EQ(std::system(("truncate -s 128M '" + image + "' && mkfs.ext4 -q -F '" + image +
                           "' >/dev/null 2>&1")
                              .c_str()),
              0);
    if (std::system(("mount -o loop '" + image + "' '" + mwork_ + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "a loop mount is refused here (no loop devices)";
    const struct Unmount {
        std::string point;
        ~Unmount() { ::umount2(point.c_str(), MNT_DETACH); }
    } unmount{mwork_};
    // Long enough that the frame after the loop's first comes while it runs.
    constexpr int Areas = 5000;
    const std::string before = RandomRecords(Areas, 44);
    const std::string other = RandomRecords(Areas, 45);
    WriteData(before);
    struct stat first {};
    ASSERT_EQ(::stat(dataFile_.c_str(), &first), 0);
    TerminalSession session(Options(Config(Areas)));
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(HoldInTheLoop(session, dataFile_));
    ASSERT_EQ(::unlink(dataFile_.c_str()), 0);
    WriteData(other);
    struct stat second {};
    ASSERT_EQ(::stat(dataFile_.c_str(), &second), 0);
    session.SendInput("\x11");
    const ExitResult exit = session.Wait();
    EXPECT_TRUE(exit.exited && exit.status == 70) << session.ScreenText();
    EXPECT_NE(second.st_ino, first.st_ino) << "the new file got the old inode number";
    EXPECT_TRUE(HoldsBytes(Data(), other)) << "the new file was written";
    EXPECT_TRUE(HoldsBytes(Backup(), before));
}

// Another program cuts the data file between the read and the write of an area: the
// write makes the file that area's length again, the bytes from the cut on zeros. The run
// finds that out before the next area, or after the last one when it was the file's last
// record, and ends with 62, naming every area from the one the cut fell into.
TEST_F(FaultForeignActorsTest, WriteIntoAFileCutBelowItEndsTheRunNamingTheRecordsMadeUp) {
    constexpr int Areas = 2000;
    const std::string before = RandomRecords(Areas, 46);
    const struct {
        int cutAt;        // the area whose write finds the file cut
        int last;         // the last area of the range
        long long cutTo;  // the file's length after the cut
        int madeUpFirst;  // the first area the words name
    } cases[] = {
        {1100, Areas, 1000LL * RecordBytes, 1001},
        {Areas, Areas, 1000LL * RecordBytes, 1001},
        {Areas, Areas, (Areas - 1LL) * RecordBytes - 100, Areas - 1},
        {7, 10, 4LL * RecordBytes + 100, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("cut to " + std::to_string(c.cutTo) + " at area " + std::to_string(c.cutAt));
        WriteData(before);
        SessionOptions options = Options(Config(c.last));
        options.columns = 300;  // the words on one row
        options.environment["LD_PRELOAD"] = AREAFLAG_CUT_BEFORE_WRITE;
        options.environment["ASAN_OPTIONS"] = "verify_asan_link_order=0";
        options.environment["AREAFLAG_TEST_CUT_AT"] =
            std::to_string(static_cast<long long>(c.cutAt - 1) * RecordBytes);
        options.environment["AREAFLAG_TEST_CUT_TO"] = std::to_string(c.cutTo);
        const RunOutcome outcome = Run(options);
        EXPECT_TRUE(outcome.exit.exited && outcome.exit.status == 62) << outcome.exit.status;
        EXPECT_EQ(UsedRows(outcome).back(), "Error 62 at pgm-ctr: 65543");
        const std::string words = LastWordsOf(outcome);
        const std::string madeUp = "areas " + std::to_string(c.madeUpFirst) + " to " +
                                   std::to_string(c.cutAt) +
                                   " may now hold bytes that were never there";
        // Before the next area, the words say it was not touched; after the last, nothing.
        const std::string untouched =
            c.cutAt < c.last ? "; nothing of area " + std::to_string(c.cutAt + 1) + " was written"
                             : "";
        EXPECT_NE(words.find(madeUp + untouched + ": the file ends before it"), std::string::npos)
            << words;
        EXPECT_EQ(ReadWholeFile(dataFile_)->size(),
                  static_cast<std::size_t>(c.cutAt) * RecordBytes);
    }
}

// A sparse data file (holes where areas were never used, as a sparse copy or a restore
// leaves them) is an ordinary data file: a range that ends at its last record completes,
// and every byte is as the run must leave it.
TEST_F(FaultForeignActorsTest, SparseDataFileWithItsLastRecordInTheRangeCompletes) {
    constexpr int Areas = 32767;
    const std::string used = RandomRecords(2, 47);
    std::string before(static_cast<std::size_t>(Areas) * RecordBytes, '\0');
    before.replace(0, RecordBytes, used, 0, RecordBytes);
    before.replace((Areas - 1) * RecordBytes, RecordBytes, used, RecordBytes, RecordBytes);
    const struct {
        int first;
        bool on;
    } cases[] = {{Areas, true}, {32000, false}, {32000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("areas " + std::to_string(c.first) + " on " + std::to_string(c.on));
        ::unlink(dataFile_.c_str());
        const int fd = ::open(dataFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, used.data(), RecordBytes, 0), static_cast<ssize_t>(RecordBytes));
        ASSERT_EQ(::pwrite(fd, used.data() + RecordBytes, RecordBytes,
                           static_cast<off_t>(Areas - 1) * RecordBytes),
                  static_cast<ssize_t>(RecordBytes));
        ASSERT_EQ(::close(fd), 0);
        SessionOptions options = Options(ConfigText(
            {"C:\\BBS", c.on ? "on" : "off", std::to_string(c.first), std::to_string(Areas)}));
        options.columns = 300;  // the words on one row
        const RunOutcome outcome = Run(options);
        EXPECT_TRUE(outcome.exit.exited && outcome.exit.status == 0) << outcome.exit.status;
        EXPECT_EQ(LastWordsOf(outcome), CompletionLine(before, c.first, Areas, c.on));
        EXPECT_TRUE(Data() == WithBit4(before, c.first, Areas, c.on));
    }
}

}  // namespace
}  // namespace areaflag::testing
