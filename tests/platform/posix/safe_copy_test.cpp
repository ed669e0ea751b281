// The safe copy on real files: what it produces, and what survives its failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "file_fixtures.h"
#include "platform/files.h"
#include "support/reachable_by_nobody.h"

namespace areaflag::testing {
namespace {

using platform::CopyFileSafely;
using platform::Refusal;

// stat follows links, and 0 is returned when the path cannot be reached. Comparing numbers before
// and after a copy tells a new file from an old one rewritten in place.
ino_t InodeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// C: mapped to a temporary directory holding BBS/mwork/farea.dat of several buffers.
class SafeCopyTest : public ::testing::Test {
  protected:
    // The file is 307,217 bytes long, no multiple of a power-of-two buffer, so the last read of a
    // copy is a short one.
    SafeCopyTest()
        : drive_("AREAFLAG_DRIVE_C", root_.path()), data_(PatternBytes(300 * 1024 + 17)) {
        std::filesystem::create_directories(dir());
        WriteBytes(dir() + "/farea.dat", data_);
    }

    // The names on disk mix cases while the tests ask for C:\BBS\MWORK, so a test that goes
    // through the drive also depends on names being found without regard to case.
    std::string dir() const { return root_ / "BBS/mwork"; }

    // The order of these members matters: drive_ is built from root_'s path, and being destroyed
    // in reverse order it lets go of the variable before the directory goes.
    TempDir root_;
    ScopedEnv drive_;
    Bytes data_;
};

TEST_F(SafeCopyTest, NewTargetIsAnExactCopyUnderItsUpperCaseName) {
    // The two parts of the target's path are treated differently: the directory exists and is used
    // as mwork, while the file does not exist and is created as FAREA.001, not as Farea.001.
    const auto copied = CopyFileSafely("C:\\BBS\\MWORK\\FAREA.DAT", "C:\\BBS\\mwork\\Farea.001");
    ASSERT_EQ(copied.refusal, Refusal::None) << copied.failedName;
    EXPECT_EQ(ReadBytes(dir() + "/FAREA.001"), data_);
    EXPECT_EQ(ReadBytes(dir() + "/farea.dat"), data_);
    EXPECT_EQ(NamesIn(dir()), (std::vector<std::string>{"FAREA.001", "farea.dat"}));
    // umask can only be read by setting it, so it is put back at once. With a mask of 022 the
    // expected bits are 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(PermissionsOf(dir() + "/FAREA.001"), 0666 & ~mask);

    // An empty source gives an empty target.
    WriteText(dir() + "/empty", "");
    // The first copy left 307,217 bytes under the target's name, so this also shows that nothing
    // of a longer old file remains.
    ASSERT_EQ(CopyFileSafely("C:\\BBS\\MWORK\\EMPTY", "C:\\BBS\\MWORK\\farea.001").refusal,
              Refusal::None);
    EXPECT_TRUE(ReadBytes(dir() + "/FAREA.001").empty());
}

TEST_F(SafeCopyTest, ExistingTargetInAnotherCaseIsReplacedUnderItsNameWithItsPermissions) {
    WriteText(dir() + "/farea.001", "old backup");
    ASSERT_EQ(::chmod((dir() + "/farea.001").c_str(), 0640), 0);
    // The old file keeps its inode until the new one is renamed over it. Both exist at the same
    // time, so their numbers cannot happen to be equal.
    const ino_t oldInode = InodeOf(dir() + "/farea.001");

    const auto copied = CopyFileSafely("C:\\BBS\\MWORK\\FAREA.DAT", "C:\\BBS\\MWORK\\FAREA.001");
    ASSERT_EQ(copied.refusal, Refusal::None) << copied.failedName;
    EXPECT_EQ(NamesIn(dir()), (std::vector<std::string>{"farea.001", "farea.dat"}));
    EXPECT_EQ(ReadBytes(dir() + "/farea.001"), data_);
    EXPECT_EQ(PermissionsOf(dir() + "/farea.001"), 0640u);
    EXPECT_NE(InodeOf(dir() + "/farea.001"), oldInode);  // a new file, renamed into place
}

// A new target gets the source's bits less the umask; a regular file of the runner's
// that is replaced keeps its own bits, whatever the umask and the source's (a restore
// under umask 077 leaves FAREA.DAT as readable as it was).
TEST_F(SafeCopyTest, NewTargetHasTheSourcesBitsLessTheUmaskAndAReplacedOneKeepsItsOwn) {
    struct Case {
        mode_t source;
        int oldTarget;  // its permission bits, or -1 when there is none
        mode_t umask;
        mode_t expected;
    };
    // Without an old target, 0755 under umask 027 gives 0755 & ~027 = 0750. With one, its own bits
    // decide: source 0600 over 0664 under umask 077 still gives 0664, though both the source and
    // the umask are narrower.
    const Case cases[] = {
        {0644, -1, 022, 0644},   {0600, -1, 022, 0600},    {0755, -1, 027, 0750},
        {04755, -1, 022, 0755},  // the set-user-id bit is not copied
        {0666, 0640, 022, 0640}, {0640, 0666, 0, 0666},    {0644, 0600, 0, 0600},
        {0600, 0664, 077, 0664}, {0664, 04775, 022, 0775},  // nor is a target's
    };
    const std::string target = dir() + "/FAREA.001";
    for (const Case& c : cases) {
        // The old target's bits are printed in decimal because -1 would come out in octal as a
        // long row of sevens.
        SCOPED_TRACE(::testing::Message() << std::oct << c.source << " over " << std::dec
                                          << c.oldTarget << std::oct << " with umask " << c.umask);
        ASSERT_EQ(::chmod((dir() + "/farea.dat").c_str(), c.source), 0);
        ::unlink(target.c_str());
        if (c.oldTarget >= 0) {
            WriteText(target, "old backup");
            // The bits given at creation pass through the umask and those given to chmod do not,
            // so the exact starting mode has to be set afterwards.
            ASSERT_EQ(::chmod(target.c_str(), static_cast<mode_t>(c.oldTarget)), 0);
        }
        // The mask is changed for the copy alone. It is put back before the first assertion, which
        // may leave the test, so a failed case cannot hand its mask on to later tests.
        const mode_t before = ::umask(c.umask);
        const auto copied =
            CopyFileSafely("C:\\BBS\\MWORK\\FAREA.DAT", "C:\\BBS\\MWORK\\FAREA.001");
        ::umask(before);
        ASSERT_EQ(copied.refusal, Refusal::None) << copied.failedName;
        EXPECT_EQ(PermissionsOf(target), c.expected);
        EXPECT_EQ(ReadBytes(target), data_);
    }
}

TEST_F(SafeCopyTest, ReplacedTargetBelongsToWhoeverCopiesNotToItsOldOwner) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file of another owner to replace";
    WriteText(dir() + "/farea.001", "old backup");
    // The source was made by root, so the source's owner and the one who copies are both uid 0
    // here. The table in RootKeepsAReplacedFilesOwnerAndBitsButNeverHandsTheCopyToAThirdUser tells
    // the two apart.
    ASSERT_EQ(::chown((dir() + "/farea.001").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(CopyFileSafely("C:\\BBS\\MWORK\\FAREA.DAT", "C:\\BBS\\MWORK\\FAREA.001").refusal,
              Refusal::None);
    struct stat info {};
    ASSERT_EQ(::stat((dir() + "/farea.001").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(info.st_gid, 0u);
}

struct Owner {
    uid_t uid;
    gid_t gid;
    bool operator==(const Owner&) const = default;
};

// lstat describes a link itself and not what it points to. The path must exist: after a failed
// call the zeroed fields would read as root's.
Owner OwnerOf(const std::string& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return Owner{info.st_uid, info.st_gid};
}

// A restore by root keeps the replaced file's owner, group and bits, as an existing file
// keeps them when it is rewritten; a file that a third user put under the target's name
// gets neither the copy nor a say in its bits.
TEST_F(SafeCopyTest, RootKeepsAReplacedFilesOwnerAndBitsButNeverHandsTheCopyToAThirdUser) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make files of other owners";
    // chown takes plain numbers, so no accounts with these ids need to exist on the machine.
    constexpr uid_t Operator = 4242;
    constexpr gid_t Board = 4343;
    const std::string backup = dir() + "/farea.001";
    const std::string data = dir() + "/farea.dat";
    WriteText(backup, "backup");
    ASSERT_EQ(::chown(backup.c_str(), Operator, Operator), 0);
    ASSERT_EQ(::chmod(backup.c_str(), 0600), 0);
    struct Case {
        const char* what;
        Owner dataOwner;
        mode_t dataBits;
        Owner expectedOwner;
        mode_t expectedBits;
    };
    // The copy is made from a source of 0600 under umask 077, so 0664 and 0644 in the first two
    // cases can only come from the replaced file. In the third, the source's 0600 and the target's
    // 0666 have just 0600 in common, and the owner is the source's, not root, who runs the copy.
    const Case cases[] = {
        {"the operator's file, the board's group",
         {Operator, Board},
         0664,
         {Operator, Board},
         0664},
        {"root's own file", {0, 0}, 0644, {0, 0}, 0644},
        // A third user's file: the copy is the source owner's, no wider than either.
        {"a third user's file", {kNobody, kNobody}, 0666, {Operator, Operator}, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts from "data" again, so finding "backup" afterwards proves this round's
        // copy and not an earlier one.
        WriteText(data, "data");
        ASSERT_EQ(::chown(data.c_str(), c.dataOwner.uid, c.dataOwner.gid), 0);
        ASSERT_EQ(::chmod(data.c_str(), c.dataBits), 0);
        const mode_t before = ::umask(077);
        const auto copied =
            CopyFileSafely("C:\\BBS\\MWORK\\FAREA.001", "C:\\BBS\\MWORK\\FAREA.DAT");
        ::umask(before);
        ASSERT_EQ(copied.refusal, Refusal::None) << copied.failedName;
        EXPECT_EQ(ReadText(data), "backup");
        EXPECT_EQ(OwnerOf(data), c.expectedOwner);
        EXPECT_EQ(PermissionsOf(data), c.expectedBits);
    }
}

// Not root: a replaced file of the runner's keeps its bits; one of another user's is
// replaced by a file of the runner's, no wider than it and than the source less the umask.
TEST(SafeCopyRightsTest, UnprivilegedRunnerKeepsItsOwnFilesBitsNotAnotherUsers) {
    if (!CanDropToNobody())
        GTEST_SKIP() << "needs root to run a child as user nobody";
    TempDir root;
    // The child runs as another user and must be able to pass through this directory. Directories
    // above it may still bar the way, which the next check turns into a skip.
    ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
    if (const std::string why = WhyNobodyCannotEnter(root.path()); !why.empty())
        GTEST_SKIP() << why;
    const std::string board = root / "board";
    ASSERT_EQ(::mkdir(board.c_str(), 0777), 0);
    // mkdir's mode is cut down by the umask, so the full bits are set again. Nobody needs write
    // permission on the directory because the copy is a new file that takes the target's name.
    ASSERT_EQ(::chmod(board.c_str(), 0777), 0);
    WriteText(board + "/FAREA.001", "backup");
    WriteText(board + "/OWN.DAT", "own");
    WriteText(board + "/OTHER.DAT", "other");
    ASSERT_EQ(::chown((board + "/FAREA.001").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod((board + "/FAREA.001").c_str(), 0644), 0);
    ASSERT_EQ(::chown((board + "/OWN.DAT").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod((board + "/OWN.DAT").c_str(), 0664), 0);
    ASSERT_EQ(::chown((board + "/OTHER.DAT").c_str(), 4242, 4242), 0);
    ASSERT_EQ(::chmod((board + "/OTHER.DAT").c_str(), 0666), 0);
    ScopedEnv drive("AREAFLAG_DRIVE_C", board);
    for (const char* target : {"C:\\OWN.DAT", "C:\\OTHER.DAT"}) {
        // The mask and the change of user stay in the child, and the refusal comes back as its
        // exit status.
        EXPECT_EQ(RunAsNobody([=] {
                      ::umask(077);
                      return static_cast<int>(CopyFileSafely("C:\\FAREA.001", target).refusal);
                  }),
                  static_cast<int>(Refusal::None))
            << target;
    }
    EXPECT_EQ(ReadText(board + "/OWN.DAT"), "backup");
    EXPECT_EQ(PermissionsOf(board + "/OWN.DAT"), 0664u);
    EXPECT_EQ(OwnerOf(board + "/OWN.DAT"), (Owner{kNobody, kNobody}));
    EXPECT_EQ(ReadText(board + "/OTHER.DAT"), "backup");
    // The bits left are those that the target, the source and the umask all allow: 0666 & 0644 &
    // ~077 = 0600. OWN.DAT above belongs to the runner and keeps its 0664 under the same mask.
    EXPECT_EQ(PermissionsOf(board + "/OTHER.DAT"), 0600u);
    // The file belonged to 4242 before. Replacing it takes write permission on the directory and
    // not on the file, and the new file belongs to the user who made it.
    EXPECT_EQ(OwnerOf(board + "/OTHER.DAT"), (Owner{kNobody, kNobody}));
}

TEST_F(SafeCopyTest, TargetThatIsALinkIsReplacedNeverFollowed) {
    std::filesystem::create_directories(root_ / "store/dir");
    WriteText(root_ / "store/backup", "old");
    const std::string link = dir() + "/farea.001";
    // The links lead to a file, to nothing, to a directory, to the source of the copy and to
    // themselves. The paths are relative to BBS/mwork, so two steps up reach the root. Following
    // the fourth would overwrite the source, and following the last would end in ELOOP.
    for (const char* pointsTo : {"../../store/backup", "../../store/missing", "../../store/dir",
                                 "farea.dat", "farea.001"}) {
        SCOPED_TRACE(pointsTo);
        ::unlink(link.c_str());
        std::filesystem::create_symlink(pointsTo, link);
        const auto copied =
            CopyFileSafely("C:\\BBS\\MWORK\\FAREA.DAT", "C:\\BBS\\MWORK\\FAREA.001");
        ASSERT_EQ(copied.refusal, Refusal::None) << copied.failedName;
        EXPECT_FALSE(std::filesystem::is_symlink(link));
        EXPECT_EQ(ReadBytes(link), data_);
        EXPECT_EQ(ReadBytes(dir() + "/farea.dat"), data_);
        EXPECT_EQ(ReadText(root_ / "store/backup"), "old");
        // A write through the dangling link would have created store/missing, which would appear
        // in this list.
        EXPECT_EQ(NamesIn(root_ / "store"), (std::vector<std::string>{"backup", "dir"}));
        // The directory behind the third link stays empty, so the copy was not placed inside it
        // either.
        EXPECT_TRUE(NamesIn(root_ / "store/dir").empty());
        EXPECT_EQ(NamesIn(dir()), (std::vector<std::string>{"farea.001", "farea.dat"}));
    }
}

TEST_F(SafeCopyTest, RefusalsNameTheFileTheyBelongTo) {
    WriteText(dir() + "/farea.001", "old backup");
    struct Case {
        std::string source;
        std::string target;
        Refusal refusal;
        bool sourceFailed;
    };
    const std::string data = "C:\\BBS\\MWORK\\FAREA.DAT";
    // A source is told missing by its name or by its directory, and wildcards are refused on
    // either side. Q: has no directory mapped to it. On the target side an existing directory and
    // a FIFO are both refused as access denied.
    const Case cases[] = {
        {"C:\\BBS\\MWORK\\MISSING.DAT", "C:\\BBS\\MWORK\\FAREA.001", Refusal::FileNotFound, true},
        {"C:\\BBS\\NOWHERE\\FAREA.DAT", "C:\\BBS\\MWORK\\FAREA.001", Refusal::PathNotFound, true},
        {"C:\\BBS\\MWORK", "C:\\BBS\\MWORK\\FAREA.001", Refusal::AccessDenied, true},
        {"C:\\BBS\\*.DAT", "C:\\BBS\\MWORK\\FAREA.001", Refusal::BadFileName, true},
        {data, "C:\\BBS\\NOWHERE\\FAREA.001", Refusal::PathNotFound, false},
        {data, "C:\\BBS\\MWORK\\FAREA.?01", Refusal::BadFileName, false},
        {data, "Q:\\FAREA.001", Refusal::DriveInvalid, false},
        {data, "C:\\BBS", Refusal::AccessDenied, false},
        {data, "C:\\BBS\\MWORK\\FIFO", Refusal::AccessDenied, false},
        // Onto itself, by its own name, in another case, or through a second link.
        {data, data, Refusal::Other, false},
        {data, "c:\\bbs\\mwork\\farea.dat", Refusal::Other, false},
        {data, "C:\\BBS\\MWORK\\HARDLINK", Refusal::Other, false},
    };
    std::filesystem::create_hard_link(dir() + "/farea.dat", dir() + "/hardlink");
    // An ordinary open of a FIFO for writing waits until a reader comes, so a copy that tried it
    // would hang here and not merely give the wrong refusal.
    ASSERT_EQ(::mkfifo((dir() + "/fifo").c_str(), 0644), 0);
    for (const Case& c : cases) {
        const auto copied = CopyFileSafely(c.source, c.target);
        EXPECT_EQ(copied.refusal, c.refusal) << c.source << " -> " << c.target;
        // The name must come back exactly as the caller wrote it, in its own case and with its
        // drive letter, not as the path found on the host.
        EXPECT_EQ(copied.failedName, c.sourceFailed ? c.source : c.target);
    }
    // The copies of the file onto itself are the danger here: emptying the target first would have
    // destroyed the source too. The unchanged names also show that no refused case left a
    // temporary file.
    EXPECT_EQ(ReadBytes(dir() + "/farea.dat"), data_);
    EXPECT_EQ(ReadText(dir() + "/farea.001"), "old backup");
    EXPECT_EQ(NamesIn(dir()),
              (std::vector<std::string>{"farea.001", "farea.dat", "fifo", "hardlink"}));
}

TEST(SafeCopyFaultTest, FullTargetDiskKeepsTheOldTargetAndNoTemporaryFile) {
    TempDir sourceDir;
    // 262,144 bytes against a disk of 65,536: the source is four times too large, while the old
    // backup still fits easily.
    const Bytes data = PatternBytes(256 * 1024);
    WriteBytes(sourceDir / "FAREA.DAT", data);
    const auto disk = ScopedMount::Tmpfs("64k");
    AREAFLAG_SKIP_UNLESS_MOUNTED(disk);
    WriteText(*disk / "FAREA.001", "old backup");
    ScopedEnv source("AREAFLAG_DRIVE_C", sourceDir.path());
    ScopedEnv target("AREAFLAG_DRIVE_D", disk->path());

    const auto copied = CopyFileSafely("C:\\FAREA.DAT", "D:\\FAREA.001");
    EXPECT_EQ(copied.refusal, Refusal::DiskFull);
    EXPECT_EQ(copied.failedName, "D:\\FAREA.001");
    // The old text survives because the new data never goes into the existing file. The list of
    // names below shows that the partial copy was removed as well.
    EXPECT_EQ(ReadText(*disk / "FAREA.001"), "old backup");
    EXPECT_EQ(NamesIn(disk->path()), std::vector<std::string>{"FAREA.001"});
}

TEST(SafeCopyFaultTest, ReadOnlyTargetDirectoryKeepsTheOldTarget) {
    TempDir sourceDir;
    WriteText(sourceDir / "FAREA.DAT", "new records");
    TempDir targetDir;
    WriteText(targetDir / "FAREA.001", "old backup");
    // A read-only mount stops root too, which permission bits would not. Both files are written
    // before it is in place, since the old backup could not be put there through it afterwards.
    const auto mount = ScopedMount::ReadOnlyBind(targetDir.path());
    AREAFLAG_SKIP_UNLESS_MOUNTED(mount);
    ScopedEnv source("AREAFLAG_DRIVE_C", sourceDir.path());
    ScopedEnv target("AREAFLAG_DRIVE_R", mount->path());

    const auto copied = CopyFileSafely("C:\\FAREA.DAT", "R:\\farea.001");
    // The read-only mount has a refusal of its own, distinct from the AccessDenied that missing
    // permissions give in the next test.
    EXPECT_EQ(copied.refusal, Refusal::WriteProtected);
    EXPECT_EQ(copied.failedName, "R:\\farea.001");
    EXPECT_EQ(ReadText(*mount / "FAREA.001"), "old backup");
    EXPECT_EQ(NamesIn(targetDir.path()), std::vector<std::string>{"FAREA.001"});
}

TEST(SafeCopyFaultTest, UnprivilegedUserCannotReadTheSourceOrWriteTheDirectory) {
    if (!CanDropToNobody())
        GTEST_SKIP() << "needs root to run a child as user nobody";
    TempDir root;
    ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
    if (const std::string why = WhyNobodyCannotEnter(root.path()); !why.empty())
        GTEST_SKIP() << why;
    WriteText(root / "SECRET.DAT", "s");
    WriteText(root / "FAREA.DAT", "d");
    WriteText(root / "FAREA.001", "old backup");
    ASSERT_EQ(::chmod((root / "SECRET.DAT").c_str(), 0600), 0);
    ASSERT_EQ(::chmod((root / "FAREA.001").c_str(), 0666), 0);
    ScopedEnv drive("AREAFLAG_DRIVE_C", root.path());

    // Code 1 + refusal for the source, 64 + refusal for the target.
    const auto run = [](const char* from, const char* to) {
        return RunAsNobody([=] {
            const auto copied = CopyFileSafely(from, to);
            return (copied.failedName == from ? 1 : 64) + static_cast<int>(copied.refusal);
        });
    };
    // The source belongs to root with mode 0600, so the user nobody is refused when reading it and
    // the failure carries the source's name.
    EXPECT_EQ(run("C:\\SECRET.DAT", "C:\\FAREA.001"), 1 + static_cast<int>(Refusal::AccessDenied));
    // The target itself is writable, but its directory takes no new file.
    EXPECT_EQ(run("C:\\FAREA.DAT", "C:\\FAREA.001"), 64 + static_cast<int>(Refusal::AccessDenied));
    EXPECT_EQ(ReadText(root / "FAREA.001"), "old backup");
    EXPECT_EQ(NamesIn(root.path()),
              (std::vector<std::string>{"FAREA.001", "FAREA.DAT", "SECRET.DAT"}));
}

}  // namespace
}  // namespace areaflag::testing
