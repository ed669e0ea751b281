// The file operations of the POSIX platform on real files, full and read-only mounts
// and an unprivileged user.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

#include "file_fixtures.h"
#include "support/reachable_by_nobody.h"

namespace areaflag::testing {
namespace {

using platform::Access;
using platform::CreateEmptyFile;
using platform::LengthOf;
using platform::OpenFile;
using platform::ReadAt;
using platform::Refusal;
using platform::WriteAt;

// Checks the platform's open, read, write, length and create calls through DOS names against real
// files. The fixture maps C: to a fresh directory, the tests act through DOS names, and they then
// look at the result by host path, so each outcome is seen from both sides. The fault tests use a
// small tmpfs, a read-only bind mount or a child running as nobody instead, and skip themselves
// where the system does not allow that setup.
constexpr Access kAllAccesses[] = {Access::ReadWrite, Access::WriteOnly, Access::ReadOnly};

// C: mapped to a temporary directory holding BBS/mwork.
class FilesTest : public ::testing::Test {
  protected:
    FilesTest() : drive_("AREAFLAG_DRIVE_C", root_.path()) {
        std::filesystem::create_directories(dir());
    }

    // The directory is lower case on disk while the tests name it MWORK, so these opens depend on
    // the case-insensitive lookup.
    std::string dir() const { return root_ / "BBS/mwork"; }

    // Must be declared before drive_, whose initialiser uses its path. Destruction runs the other
    // way, so the variable is put back before the directory goes.
    TempDir root_;
    ScopedEnv drive_;
};

TEST_F(FilesTest, ReadsAndWritesThroughACaseInsensitiveName) {
    // Two whole records of 4096 bytes and a third of only 100, 8292 bytes in all.
    const Bytes data = PatternBytes(8192 + 100);
    WriteBytes(dir() + "/farea.dat", data);

    auto opened = OpenFile("C:\\BBS\\MWORK\\FAREA.DAT", Access::ReadWrite);
    ASSERT_EQ(opened.refusal, Refusal::None);
    EXPECT_EQ(LengthOf(opened.file).bytes, 8192 + 100);

    // The filler makes a read that reports success without filling the buffer show up in the
    // comparison below.
    Bytes record(4096, 0xEE);
    auto read = ReadAt(opened.file, 4096, record.data(), record.size());
    EXPECT_EQ(read.refusal, Refusal::None);
    EXPECT_EQ(read.bytes, 4096u);
    EXPECT_EQ(record, Bytes(data.begin() + 4096, data.begin() + 8192));

    // The third record lies partly behind the end: 100 bytes and no refusal.
    read = ReadAt(opened.file, 8192, record.data(), record.size());
    EXPECT_EQ(read.refusal, Refusal::None);
    EXPECT_EQ(read.bytes, 100u);
    // Only the 100 bytes that were read are compared; what the buffer holds after them is no part
    // of the check.
    EXPECT_TRUE(std::equal(data.begin() + 8192, data.end(), record.begin()));
    // Offset 1048576 is far behind the end at 8292. That counts as an empty read, not as a
    // refusal.
    read = ReadAt(opened.file, 1 << 20, record.data(), record.size());
    EXPECT_EQ(read.refusal, Refusal::None);
    EXPECT_EQ(read.bytes, 0u);

    // A write behind the end makes the file longer; nothing else changes.
    const Bytes written = PatternBytes(4096, 7);
    // The write starts at 16384, though the file ends at 8292, so the new length is 16384 + 4096 =
    // 20480 bytes, or five records.
    const auto put = WriteAt(opened.file, 4 * 4096, written.data(), written.size());
    EXPECT_EQ(put.refusal, Refusal::None);
    EXPECT_EQ(put.bytes, 4096u);
    EXPECT_EQ(LengthOf(opened.file).bytes, 5 * 4096);
    opened.file.Close();

    const Bytes after = ReadBytes(dir() + "/farea.dat");
    ASSERT_EQ(after.size(), 5u * 4096);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), after.begin()));
    EXPECT_TRUE(std::equal(written.begin(), written.end(), after.begin() + 4 * 4096));
    // A single name shows that the write went to the existing lower-case file and made no
    // upper-case one beside it.
    EXPECT_EQ(NamesIn(dir()), std::vector<std::string>{"farea.dat"});

    // ".." at the top of a drive does not leave the directory the drive is mapped to.
    WriteText(root_ / "BBS/FAREA.DAT", "outside");
    // E: is mapped to mwork itself, one level below the decoy just written. The lengths tell the
    // two files apart: 20480 bytes inside, 7 bytes in the decoy.
    ScopedEnv bbsDrive("AREAFLAG_DRIVE_E", root_ / "BBS/mwork");
    const auto top = OpenFile("E:\\..\\farea.dat", Access::ReadOnly);
    ASSERT_EQ(top.refusal, Refusal::None);
    EXPECT_EQ(LengthOf(top.file).bytes, 5 * 4096);
    // Since ".." stays in mwork, the next component is looked for inside mwork and is missing
    // there. Had ".." gone up to BBS, this name would have found the data file.
    EXPECT_EQ(OpenFile("E:\\..\\mwork\\FAREA.DAT", Access::ReadOnly).refusal,
              Refusal::PathNotFound);
}

// The data file is opened again and again through one prepared name; each open must find
// what the name means at that moment, not what it meant the last time.
TEST_F(FilesTest, RepeatedOpensOfOneNameFollowTheFilesAsTheyAreNow) {
    platform::FileName name = platform::MakeFileName("C:\\BBS\\MWORK\\FAREA.DAT");
    // Before any open, the name stands for its exact spelling.
    EXPECT_EQ(platform::HostPathOf(name), root_.path() + "/BBS/MWORK/FAREA.DAT");
    // Opens through the one shared name, taken by reference, so what an open learns is still there
    // for the next. The result is the file's first byte, or a whole word on failure, which no
    // one-byte content can equal.
    auto Contents = [&]() {
        auto opened = OpenFile(name, Access::ReadOnly);
        if (opened.refusal != Refusal::None)
            return std::string("refused");
        Bytes byte(1, 0);
        const auto got = ReadAt(opened.file, 0, byte.data(), 1);
        opened.file.Close();
        if (got.refusal != Refusal::None || got.bytes != 1)
            return std::string("unread");
        return std::string(1, static_cast<char>(byte[0]));
    };
    // Each file gets a byte of its own, 'l' here and 'E' for the exact match below, so the byte
    // read tells which file was opened.
    WriteBytes(dir() + "/farea.dat", Bytes{'l'});
    EXPECT_EQ(Contents(), "l");
    // The lookup's find is kept in the name that was opened, and nowhere else: a copy of
    // the name learns afresh.
    EXPECT_EQ(platform::HostPathOf(name), dir() + "/farea.dat");
    const platform::FileName copy = name;
    EXPECT_EQ(platform::HostPathOf(copy), root_.path() + "/BBS/MWORK/FAREA.DAT");
    EXPECT_EQ(Contents(), "l");
    // An exact match that appears later wins over the case-insensitive one.
    std::filesystem::create_directories(root_ / "BBS/MWORK");
    WriteBytes(root_ / "BBS/MWORK/FAREA.DAT", Bytes{'E'});
    EXPECT_EQ(Contents(), "E");
    // With the exact match gone, the name must fall back to the lower-case file, which was there
    // all the time.
    std::filesystem::remove_all(root_ / "BBS/MWORK");
    EXPECT_EQ(Contents(), "l");
    // The file found last time is gone: the name is looked up again.
    std::filesystem::rename(dir() + "/farea.dat", dir() + "/Farea.Dat");
    EXPECT_EQ(Contents(), "l");
    EXPECT_EQ(platform::HostPathOf(name), dir() + "/Farea.Dat");
    std::filesystem::remove(dir() + "/Farea.Dat");
    EXPECT_EQ(Contents(), "refused");

    // A name that stands for no host path is refused at every open, before any lookup.
    platform::FileName wild = platform::MakeFileName("C:\\BBS\\MWORK\\*.DAT");
    // An empty host path is how a name that cannot be resolved shows itself before it is opened.
    EXPECT_EQ(platform::HostPathOf(wild), "");
    EXPECT_EQ(OpenFile(wild, Access::ReadOnly).refusal, Refusal::BadFileName);
}

TEST_F(FilesTest, HandleRefusesTransfersAgainstItsAccess) {
    WriteText(dir() + "/farea.dat", "abcd");
    unsigned char byte = 'x';

    const auto writeOnly = OpenFile("C:\\BBS\\MWORK\\FAREA.DAT", Access::WriteOnly);
    ASSERT_EQ(writeOnly.refusal, Refusal::None);
    EXPECT_EQ(ReadAt(writeOnly.file, 0, &byte, 1).refusal, Refusal::AccessDenied);
    EXPECT_EQ(WriteAt(writeOnly.file, 0, &byte, 1).refusal, Refusal::None);

    const auto readOnly = OpenFile("C:\\BBS\\MWORK\\FAREA.DAT", Access::ReadOnly);
    ASSERT_EQ(readOnly.refusal, Refusal::None);
    // Aimed at offset 1, where the file holds 'b'. The read below finds 'b' still there, so the
    // refused write changed nothing, while the 'x' at offset 0 comes from the write-only handle.
    const auto refused = WriteAt(readOnly.file, 1, &byte, 1);
    EXPECT_EQ(refused.refusal, Refusal::AccessDenied);
    EXPECT_EQ(refused.bytes, 0u);
    unsigned char two[2] = {};
    EXPECT_EQ(ReadAt(readOnly.file, 0, two, 2).bytes, 2u);
    EXPECT_EQ(two[0], 'x');
    EXPECT_EQ(two[1], 'b');
}

TEST_F(FilesTest, OpenNeverCreatesAndTellsPathFromFile) {
    for (Access access : kAllAccesses) {
        EXPECT_EQ(OpenFile("C:\\BBS\\MWORK\\FAREA.DAT", access).refusal, Refusal::FileNotFound);
        EXPECT_EQ(OpenFile("C:\\BBS\\NOWHERE\\FAREA.DAT", access).refusal, Refusal::PathNotFound);
        EXPECT_EQ(OpenFile("C:\\BBS\\MWORK\\*.DAT", access).refusal, Refusal::BadFileName);
        EXPECT_EQ(OpenFile("Q:\\BBS\\MWORK\\FAREA.DAT", access).refusal, Refusal::DriveInvalid);
        EXPECT_FALSE(OpenFile("C:\\BBS\\MWORK\\FAREA.DAT", access).file.IsOpen());
    }
    // The fixture leaves this directory empty, so a file here could only come from one of the
    // opens above.
    EXPECT_TRUE(NamesIn(dir()).empty());
}

TEST_F(FilesTest, DirectoriesAndOtherNonRegularFilesAreAccessDenied) {
    ASSERT_EQ(::mkfifo((dir() + "/fifo").c_str(), 0666), 0);
    // The refusal comes from the kind of file and not from the access asked for: even ReadOnly is
    // denied on a directory. "C:" alone stands for the mapped directory itself.
    for (Access access : kAllAccesses) {
        // A FIFO without a reader must neither block nor open.
        for (const char* name :
             {"C:\\BBS\\MWORK", "C:\\BBS\\MWORK\\", "C:", "C:\\BBS\\MWORK\\FIFO"})
            EXPECT_EQ(OpenFile(name, access).refusal, Refusal::AccessDenied) << name;
    }
}

TEST_F(FilesTest, CreateEmptyFileNamesItInUpperCaseAndNeverDuplicates) {
    ASSERT_EQ(CreateEmptyFile("C:\\BBS\\MWORK\\Farea.Dat"), Refusal::None);
    EXPECT_EQ(NamesIn(dir()), std::vector<std::string>{"FAREA.DAT"});
    EXPECT_EQ(std::filesystem::file_size(dir() + "/FAREA.DAT"), 0u);
    // The mask can only be read by setting it, so it is set to 0 and put back at once by the next
    // call.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a mask of 022, for example, 0666 becomes 0644.
    EXPECT_EQ(PermissionsOf(dir() + "/FAREA.DAT"), 0666 & ~mask);

    // It exists in another case: nothing new, and the content stays.
    std::filesystem::rename(dir() + "/FAREA.DAT", dir() + "/Farea.Dat");
    WriteText(dir() + "/Farea.Dat", "keep");
    // An existing file counts as success, so a caller cannot tell from the result whether the file
    // is new.
    EXPECT_EQ(CreateEmptyFile("C:\\BBS\\MWORK\\FAREA.DAT"), Refusal::None);
    EXPECT_EQ(NamesIn(dir()), std::vector<std::string>{"Farea.Dat"});
    EXPECT_EQ(ReadText(dir() + "/Farea.Dat"), "keep");

    EXPECT_EQ(CreateEmptyFile("C:\\BBS\\NOWHERE\\FAREA.DAT"), Refusal::PathNotFound);
    EXPECT_EQ(CreateEmptyFile("C:\\BBS\\MWORK\\F?.DAT"), Refusal::BadFileName);
}

TEST_F(FilesTest, OpenFilesCloseThemselves) {
    WriteText(dir() + "/farea.dat", "abc");
    // Listing the directory takes a descriptor itself. It is in every count alike, so only
    // differences between counts mean anything.
    const auto countDescriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    const auto before = countDescriptors();
    {
        platform::File files[3];
        for (platform::File& file : files) {
            auto opened = OpenFile("C:\\BBS\\MWORK\\FAREA.DAT", Access::ReadOnly);
            ASSERT_EQ(opened.refusal, Refusal::None);
            file = std::move(opened.file);  // handed on, not copied: still one descriptor each
        }
        EXPECT_EQ(countDescriptors(), before + 3);
        files[1].Close();
        files[1].Close();  // a second close does nothing
        platform::File().Close();
        EXPECT_EQ(countDescriptors(), before + 2);
        unsigned char byte = 0;
        // Only the fact of a refusal is required of a closed file, not which one.
        EXPECT_NE(ReadAt(files[1], 0, &byte, 1).refusal, Refusal::None);
        EXPECT_NE(LengthOf(files[1]).refusal, Refusal::None);
        EXPECT_EQ(ReadAt(files[2], 0, &byte, 1).bytes, 1u);
    }
    // The two files still open were closed by their destructors at the end of the block.
    EXPECT_EQ(countDescriptors(), before);
}

TEST(FilesFaultTest, FullDiskIsDiskFullWithTheBytesWritten) {
    const auto disk = ScopedMount::Tmpfs("64k");
    // The skip returns from the function it stands in, so this has to be in the test body and
    // before anything uses the mount.
    AREAFLAG_SKIP_UNLESS_MOUNTED(disk);
    ScopedEnv drive("AREAFLAG_DRIVE_D", disk->path());
    ASSERT_EQ(CreateEmptyFile("D:\\FAREA.DAT"), Refusal::None);
    auto opened = OpenFile("D:\\FAREA.DAT", Access::ReadWrite);
    ASSERT_EQ(opened.refusal, Refusal::None);

    // 262144 bytes cannot fit into a tmpfs of 65536, so the write has to stop part of the way.
    const Bytes data = PatternBytes(256 * 1024);
    const auto put = WriteAt(opened.file, 0, data.data(), data.size());
    EXPECT_EQ(put.refusal, Refusal::DiskFull);
    EXPECT_GT(put.bytes, 0u);
    EXPECT_LT(put.bytes, data.size());
    // The count returned with the refusal must be exact: the file is as long as the bytes
    // reported, and the next write starts from that count.
    EXPECT_EQ(LengthOf(opened.file).bytes, static_cast<std::int64_t>(put.bytes));
    // A whole record on the full disk: nothing goes out.
    const auto more = WriteAt(opened.file, put.bytes, data.data(), 4096);
    EXPECT_EQ(more.refusal, Refusal::DiskFull);
    EXPECT_EQ(more.bytes, 0u);
    opened.file.Close();

    const Bytes onDisk = ReadBytes(disk->path() + "/FAREA.DAT");
    ASSERT_EQ(onDisk.size(), put.bytes);
    EXPECT_TRUE(std::equal(onDisk.begin(), onDisk.end(), data.begin()));
}

TEST(FilesFaultTest, ReadOnlyMountIsWriteProtectedAndStillReads) {
    TempDir source;
    WriteText(source / "FAREA.DAT", "records");
    const auto mount = ScopedMount::ReadOnlyBind(source.path());
    AREAFLAG_SKIP_UNLESS_MOUNTED(mount);
    ScopedEnv drive("AREAFLAG_DRIVE_R", mount->path());

    EXPECT_EQ(OpenFile("R:\\farea.dat", Access::ReadWrite).refusal, Refusal::WriteProtected);
    EXPECT_EQ(OpenFile("R:\\farea.dat", Access::WriteOnly).refusal, Refusal::WriteProtected);
    EXPECT_EQ(CreateEmptyFile("R:\\NEW.DAT"), Refusal::WriteProtected);
    auto opened = OpenFile("R:\\farea.dat", Access::ReadOnly);
    ASSERT_EQ(opened.refusal, Refusal::None);
    // Seven bytes leave no room for a terminator, so the string below is built with an explicit
    // length.
    char text[7] = {};
    EXPECT_EQ(ReadAt(opened.file, 0, reinterpret_cast<unsigned char*>(text), 7).bytes, 7u);
    EXPECT_EQ(std::string(text, 7), "records");
    opened.file.Close();
}

TEST(FilesFaultTest, UnprivilegedUserIsDeniedWhatThePermissionsForbid) {
    if (!CanDropToNobody())
        GTEST_SKIP() << "needs root to run a child as user nobody";
    TempDir root;
    // The child has to pass through this directory as another user. 0755 lets it enter and read
    // but not create, which the last check relies on.
    ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
    if (const std::string why = WhyNobodyCannotEnter(root.path()); !why.empty())
        GTEST_SKIP() << why;
    WriteText(root / "READONLY.DAT", "r");
    WriteText(root / "HIDDEN.DAT", "h");
    ASSERT_EQ(::chmod((root / "READONLY.DAT").c_str(), 0444), 0);
    ASSERT_EQ(::chmod((root / "HIDDEN.DAT").c_str(), 0000), 0);
    // Set before the forks, so that each child inherits the mapping.
    ScopedEnv drive("AREAFLAG_DRIVE_C", root.path());

    struct Case {
        const char* name;
        Access access;
        Refusal refusal;
    };
    const Case cases[] = {
        {"C:\\readonly.dat", Access::ReadWrite, Refusal::AccessDenied},
        {"C:\\readonly.dat", Access::WriteOnly, Refusal::AccessDenied},
        {"C:\\readonly.dat", Access::ReadOnly, Refusal::None},
        {"C:\\hidden.dat", Access::ReadOnly, Refusal::AccessDenied},
    };
    for (const Case& c : cases) {
        // The child is a separate process, so the refusal comes back as its exit status. An empty
        // result means it never became nobody, which must not be taken for a refusal.
        const auto refusal =
            RunAsNobody([&] { return static_cast<int>(OpenFile(c.name, c.access).refusal); });
        ASSERT_TRUE(refusal.has_value()) << "the child could not become nobody";
        EXPECT_EQ(*refusal, static_cast<int>(c.refusal)) << c.name;
    }
    const auto created =
        RunAsNobody([] { return static_cast<int>(CreateEmptyFile("C:\\NEW.DAT")); });
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(*created, static_cast<int>(Refusal::AccessDenied));
    EXPECT_FALSE(std::filesystem::exists(root / "NEW.DAT"));
}

}  // namespace
}  // namespace areaflag::testing
