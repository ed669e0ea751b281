// The Win32 files on a real file system: what each refusal comes back as, positioned
// transfers, files that close themselves and the safe copy.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <utility>

#include "win_test_support.h"

namespace areaflag::platform {
namespace {

using areaflag::testing::Bytes;
using areaflag::testing::NamesIn;
using areaflag::testing::Pattern;
using areaflag::testing::ReadBytes;
using areaflag::testing::WriteBytes;

class WinFilesTest : public areaflag::testing::WinDirectoryTest {
  protected:
    // Opens in the given mode and expects it granted.
    File Open(const std::string& name, Access access) {
        // Expectations and not assertions, since a gtest ASSERT cannot be used in a function that
        // returns a value. After a refusal the test goes on with the File as it came back.
        FileOpen opened = OpenFile(name, access);
        EXPECT_EQ(opened.refusal, Refusal::None) << name;
        EXPECT_TRUE(opened.file.IsOpen()) << name;
        // The explicit move is needed: a member of a local object is not moved from automatically
        // on return.
        return std::move(opened.file);
    }
};

// For the tests in which a refusal must not depend on the mode asked for.
constexpr Access kAllModes[] = {Access::ReadWrite, Access::WriteOnly, Access::ReadOnly};

TEST_F(WinFilesTest, RefusedOpensComeBackAsTheirKind) {
    std::filesystem::create_directories(Path("MWORK"));
    struct Case {
        std::string name;
        Refusal refusal;
    };
    // In the first two rows the file and then its directory is missing, and the kinds differ. The
    // last row has a zero byte inside the name: cut off there it would be the directory MWORK and
    // come back as AccessDenied, so BadFileName shows that the whole name was looked at.
    const Case cases[] = {
        {Path("MWORK\\FAREA.DAT"), Refusal::FileNotFound},
        {Path("NOWHERE\\FAREA.DAT"), Refusal::PathNotFound},
        {Path("MWORK"), Refusal::AccessDenied},  // a directory
        {Path("MWORK\\"), Refusal::AccessDenied},
        {"NUL", Refusal::AccessDenied},  // a device
        {Path("MWORK\\*.DAT"), Refusal::BadFileName},
        {Path("MWORK\\FAREA.?AT"), Refusal::BadFileName},
        {Path("MWORK") + std::string(1, '\0') + "X", Refusal::BadFileName},
    };
    for (const Case& c : cases) {
        // Eight names in three modes make 24 opens, each of which must also hand back a File that
        // is not open.
        for (const Access access : kAllModes) {
            const FileOpen opened = OpenFile(c.name, access);
            EXPECT_EQ(opened.refusal, c.refusal) << c.name << " mode " << static_cast<int>(access);
            EXPECT_FALSE(opened.file.IsOpen());
        }
    }
}

TEST_F(WinFilesTest, ReadOnlyFileIsOpenedForReadingOnly) {
    if (!areaflag::testing::ReadOnlyIsEnforced(dir_))
        GTEST_SKIP() << "read-only files are writable here (Wine run as root)";
    const std::string name = Path("FAREA.DAT");
    WriteBytes(name, Pattern(8192, 1));
    // The attribute is set after the content is written, because it would refuse that write.
    ASSERT_TRUE(::SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(OpenFile(name, Access::ReadWrite).refusal, Refusal::AccessDenied);
    EXPECT_EQ(OpenFile(name, Access::WriteOnly).refusal, Refusal::AccessDenied);
    const File file = Open(name, Access::ReadOnly);
    unsigned char block[4096] = {};
    // Reads the second half of the 8,192 bytes, so a read-only file still allows full positioned
    // reads.
    EXPECT_EQ(ReadAt(file, 4096, block, sizeof block).bytes, sizeof block);
    const Transfer written = WriteAt(file, 0, block, sizeof block);
    EXPECT_EQ(written.refusal, Refusal::AccessDenied);
    EXPECT_EQ(ReadBytes(name), Pattern(8192, 1));
}

TEST_F(WinFilesTest, ReadOnWriteOnlyHandleIsAccessDenied) {
    const std::string name = Path("FAREA.DAT");
    WriteBytes(name, Pattern(4096, 2));
    // The open itself must be granted; the refusal expected below belongs to the read through this
    // handle.
    const File file = Open(name, Access::WriteOnly);
    unsigned char block[16] = {};
    EXPECT_EQ(ReadAt(file, 0, block, sizeof block).refusal, Refusal::AccessDenied);
}

TEST_F(WinFilesTest, WriteOnReadOnlyHandleIsAccessDeniedAndChangesNothing) {
    const std::string name = Path("FAREA.DAT");
    WriteBytes(name, Pattern(4096, 2));
    const File file = Open(name, Access::ReadOnly);
    const Bytes record = Pattern(4096, 3);
    // A refused write reports zero bytes along with its refusal, and the file is read back to show
    // that nothing reached it.
    const Transfer written = WriteAt(file, 0, record.data(), record.size());
    EXPECT_EQ(written.refusal, Refusal::AccessDenied);
    EXPECT_EQ(written.bytes, 0u);
    EXPECT_EQ(ReadBytes(name), Pattern(4096, 2));
}

TEST_F(WinFilesTest, FileHeldWithoutSharingIsASharingViolation) {
    const std::string name = Path("FAREA.DAT");
    WriteBytes(name, Pattern(4096, 3));
    // The share mode of 0 lets nobody else open the file while this handle lives, whichever access
    // they ask for.
    const HANDLE held = ::CreateFileA(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    for (const Access access : kAllModes)
        EXPECT_EQ(OpenFile(name, access).refusal, Refusal::SharingViolation);
    ::CloseHandle(held);
}

TEST_F(WinFilesTest, OpensShareWithEachOtherAndWithOtherWriters) {
    const std::string name = Path("FAREA.DAT");
    WriteBytes(name, Pattern(4096, 4));
    // Windows checks sharing in both directions. This handle has write access, so OpenFile must
    // itself share writing, or the opens below would fail with a sharing violation.
    const HANDLE other = ::CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    const File first = Open(name, Access::ReadWrite);
    const File second = Open(name, Access::ReadWrite);
    EXPECT_NE(first.native(), second.native());
    const Bytes record = Pattern(4096, 5);
    EXPECT_EQ(WriteAt(first, 0, record.data(), record.size()).bytes, record.size());
    Bytes seen(4096);
    // Both Files are still open: what the first wrote must be visible through the second without a
    // close in between.
    EXPECT_EQ(ReadAt(second, 0, seen.data(), seen.size()).bytes, seen.size());
    EXPECT_EQ(seen, record);
    ::CloseHandle(other);
}

TEST_F(WinFilesTest, TransfersArePositionedAndReadsStopAtTheEnd) {
    const std::string name = Path("FAREA.DAT");
    // 8,292 bytes: two whole blocks of 4,096 and a remainder of 100.
    WriteBytes(name, Pattern(8192 + 100, 6));
    File file = Open(name, Access::ReadWrite);
    EXPECT_EQ(LengthOf(file).bytes, 8192 + 100);

    Bytes block(4096, 0xEE);
    // From offset 8,192 only 100 of the 4,096 bytes asked for exist. A short read is no refusal,
    // so callers must look at the byte count.
    const Transfer partial = ReadAt(file, 8192, block.data(), block.size());
    EXPECT_EQ(partial.refusal, Refusal::None);
    EXPECT_EQ(partial.bytes, 100u);
    const Bytes whole = Pattern(8192 + 100, 6);
    EXPECT_TRUE(std::equal(block.begin(), block.begin() + 100, whole.begin() + 8192));

    // Offset 49,152 lies well behind the end. That too is no refusal, just a count of zero.
    const Transfer behind = ReadAt(file, 12 * 4096, block.data(), block.size());
    EXPECT_EQ(behind.refusal, Refusal::None);
    EXPECT_EQ(behind.bytes, 0u);

    // A write far behind the end makes the file reach to its last byte; the length
    // taken before does not disturb it.
    const Bytes record = Pattern(4096, 7);
    // The write starts at 57,344 and covers 4,096 bytes, so the file must end at 61,440, which is
    // 15 blocks.
    const Transfer written = WriteAt(file, 14 * 4096, record.data(), record.size());
    EXPECT_EQ(written.refusal, Refusal::None);
    EXPECT_EQ(written.bytes, record.size());
    EXPECT_EQ(LengthOf(file).bytes, 15 * 4096);
    file.Close();
    const Bytes after = ReadBytes(name);
    ASSERT_EQ(after.size(), 15u * 4096);
    // The old bytes and the new record are compared; the content of the gap between them is not.
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), after.begin()));
    EXPECT_TRUE(std::equal(record.begin(), record.end(), after.begin() + 14 * 4096));
}

TEST_F(WinFilesTest, CreateEmptyFileKeepsTheNameAsWritten) {
    EXPECT_EQ(CreateEmptyFile(Path("FArea.Dat")), Refusal::None);
    // The directory listing gives the name as stored, so this checks the case of its letters,
    // which opening the file by name would not show.
    EXPECT_EQ(NamesIn(dir_), std::vector<std::string>{"FArea.Dat"});
    EXPECT_EQ(std::filesystem::file_size(Path("FArea.Dat")), 0u);
    // It exists now, in any case of letters, and is left as it is.
    WriteBytes(Path("FArea.Dat"), Pattern(10, 8));
    // An existing file counts as success and not as a refusal, and its ten bytes must survive: the
    // call may not truncate.
    EXPECT_EQ(CreateEmptyFile(Path("FAREA.DAT")), Refusal::None);
    EXPECT_EQ(ReadBytes(Path("FArea.Dat")), Pattern(10, 8));

    EXPECT_EQ(CreateEmptyFile(Path("NOWHERE\\FAREA.DAT")), Refusal::PathNotFound);
    EXPECT_EQ(CreateEmptyFile(Path("F*.DAT")), Refusal::BadFileName);
}

// A name quoted whole or in part names the file the system opens for it, in the words as
// in the open: never the quoted text joined to the current directory.
TEST_F(WinFilesTest, QuotedNameStandsForThePathWithoutItsQuotes) {
    std::filesystem::create_directories(Path("My BBS\\MWORK"));
    WriteBytes(Path("My BBS\\MWORK\\FAREA.DAT"), Pattern(4096, 12));
    const std::string plain = Path("My BBS\\MWORK\\FAREA.DAT");
    // The quotes stand around the leading directories in the first form and around a single part
    // in the middle of the path in the second.
    for (const std::string& quoted :
         {"\"" + Path("My BBS") + "\"\\MWORK\\FAREA.DAT", Path("\"My BBS\"\\MWORK\\FAREA.DAT")}) {
        EXPECT_EQ(HostPathForName(quoted), plain) << quoted;
        FileOpen opened = OpenFile(quoted, Access::ReadOnly);
        EXPECT_EQ(opened.refusal, Refusal::None) << quoted;
        // A refused open names the file it looked for, as the words after a report show it.
        const std::string missing = quoted.substr(0, quoted.size() - 3) + "001";
        // The name looked for here has its last three letters, DAT, replaced by 001, which does
        // not exist, so the refusal can be checked with the quotes still in the name.
        const FileOpen refused = OpenFile(missing, Access::ReadOnly);
        EXPECT_EQ(refused.refusal, Refusal::FileNotFound) << missing;
        EXPECT_EQ(refused.hostPath, Path("My BBS\\MWORK\\FAREA.001")) << missing;
    }
}
// Open without delete sharing, a file cannot be removed while a File holds it: whether
// it can be removed tells whether the handle is still open.
TEST_F(WinFilesTest, FilesLetGoOfTheirHandleWhenClosedOrOutOfScope) {
    WriteBytes(Path("A.DAT"), Pattern(10, 9));
    WriteBytes(Path("B.DAT"), Pattern(10, 10));
    WriteBytes(Path("C.DAT"), Pattern(10, 11));
    // Declared outside the block so that it outlives the Files inside and can keep a handle past
    // their end.
    File b;
    {
        File a = Open(Path("A.DAT"), Access::ReadWrite);
        a.Close();
        EXPECT_FALSE(a.IsOpen());
        // Using a closed File is answered with a refusal, so a caller gets an error it can test
        // for.
        EXPECT_NE(LengthOf(a).refusal, Refusal::None);
        a.Close();  // closing again does nothing
        EXPECT_TRUE(::DeleteFileA(Path("A.DAT").c_str()));

        // Moving hands the handle on: the File moved from holds none.
        File held = Open(Path("B.DAT"), Access::ReadOnly);
        // The access mode travels with the handle, as the checks after this show; `held` must be
        // left without a handle, or its destructor would close the one `b` now has.
        b = std::move(held);
        EXPECT_FALSE(held.IsOpen());
        EXPECT_EQ(b.access(), Access::ReadOnly);
        EXPECT_EQ(LengthOf(b).bytes, 10);

        const File c = Open(Path("C.DAT"), Access::ReadOnly);
        // The counterpart of the deletion after the block: the same call fails while `c` is open,
        // so its later success is due to the destructor.
        EXPECT_FALSE(::DeleteFileA(Path("C.DAT").c_str()));
    }
    EXPECT_TRUE(::DeleteFileA(Path("C.DAT").c_str()));   // closed at the end of its scope
    EXPECT_FALSE(::DeleteFileA(Path("B.DAT").c_str()));  // still open, in `b`

    // Assigning another file closes the one held before.
    WriteBytes(Path("D.DAT"), Pattern(10, 12));
    // B.DAT could not be deleted a moment ago. That it can be now shows that the assignment closed
    // the old handle and did not just overwrite it.
    b = Open(Path("D.DAT"), Access::ReadWrite);
    EXPECT_TRUE(::DeleteFileA(Path("B.DAT").c_str()));
    EXPECT_EQ(b.access(), Access::ReadWrite);
    // Assigning an empty File works like a close.
    b = File();
    EXPECT_TRUE(::DeleteFileA(Path("D.DAT").c_str()));
}

TEST_F(WinFilesTest, SafeCopyReplacesTheTargetWithTheSourceBytes) {
    std::filesystem::create_directories(Path("MWORK"));
    // 196,625 bytes is an odd length, so a copy made in blocks has to deal with a short last
    // piece.
    const Bytes source = Pattern(3 * 65536 + 17, 11);
    WriteBytes(Path("MWORK\\FAREA.DAT"), source);
    // The old target differs in length, in content and in the case of its name, so neither
    // leftover bytes nor a second file could go unnoticed.
    WriteBytes(Path("MWORK\\farea.001"), Pattern(100000, 12));
    const CopyOutcome copied = CopyFileSafely(Path("MWORK\\FAREA.DAT"), Path("MWORK\\FAREA.001"));
    EXPECT_EQ(copied.refusal, Refusal::None);
    EXPECT_EQ(ReadBytes(Path("MWORK\\FAREA.001")), source);
    // One backup, under either case of its name: the old one was replaced, not joined.
    std::vector<std::string> names = NamesIn(Path("MWORK"));
    // Which case the name ends up in is not the question here, so the names are compared in
    // capitals.
    for (std::string& name : names)
        std::transform(name.begin(), name.end(), name.begin(), ::toupper);
    // Sorted so that the comparison does not depend on the order of the listing. A temporary file
    // left behind would show as a third name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"FAREA.001", "FAREA.DAT"}));
}

// A target without a directory part goes beside itself in the current directory: the
// process's, or for "C:NAME" that of the drive.
TEST_F(WinFilesTest, SafeCopyToANameWithoutDirectoryStaysInTheCurrentDirectory) {
    // The drive form below needs a directory that begins with a drive letter and a colon; the
    // first two characters become the prefix, such as "C:".
    ASSERT_EQ(dir_.substr(1, 1), ":") << dir_;
    const std::string drive = dir_.substr(0, 2);
    const Bytes source = Pattern(70000, 16);
    WriteBytes(Path("FAREA.DAT"), source);
    char before[MAX_PATH] = {};
    // The current directory is shared by the whole process, so it is remembered and put back
    // before the outcomes are checked.
    ASSERT_NE(::GetCurrentDirectoryA(MAX_PATH, before), 0u);
    ASSERT_TRUE(::SetCurrentDirectoryA(dir_.c_str()));
    const CopyOutcome bare = CopyFileSafely("FAREA.DAT", "FAREA.001");
    // Without a backslash after the colon, "C:FAREA.DAT" is relative to the current directory of
    // that drive, which the call above has just set.
    const CopyOutcome onDrive = CopyFileSafely(drive + "FAREA.DAT", drive + "FAREA.002");
    ::SetCurrentDirectoryA(before);
    EXPECT_EQ(bare.refusal, Refusal::None) << bare.failedName;
    EXPECT_EQ(onDrive.refusal, Refusal::None) << onDrive.failedName;
    EXPECT_EQ(ReadBytes(Path("FAREA.001")), source);
    EXPECT_EQ(ReadBytes(Path("FAREA.002")), source);
    std::vector<std::string> names = NamesIn(dir_);
    std::sort(names.begin(), names.end());
    // Exactly these three names: both copies landed here and no temporary file stayed.
    EXPECT_EQ(names, (std::vector<std::string>{"FAREA.001", "FAREA.002", "FAREA.DAT"}));
}

TEST_F(WinFilesTest, FailedSafeCopyNamesTheFileAndKeepsTheOldTarget) {
    std::filesystem::create_directories(Path("MWORK"));
    const Bytes old = Pattern(5000, 13);
    WriteBytes(Path("MWORK\\FAREA.001"), old);
    WriteBytes(Path("MWORK\\FAREA.DAT"), Pattern(4096, 14));
    WriteBytes(Path("LOCKED.001"), old);
    // Marked after its content is written, so the copy onto it below meets an existing target that
    // refuses to be changed.
    ASSERT_TRUE(::SetFileAttributesA(Path("LOCKED.001").c_str(), FILE_ATTRIBUTE_READONLY));
    struct Case {
        std::string source;
        std::string target;
        Refusal refusal;
        bool sourceFailed;
    };
    // `sourceFailed` tells which of the two names the outcome must blame. MWORK serves once as
    // source and once as target: the kind of refusal is the same for a directory, but the name is
    // not.
    const Case cases[] = {
        {Path("MWORK\\MISSING.DAT"), Path("MWORK\\FAREA.001"), Refusal::FileNotFound, true},
        {Path("GONE\\FAREA.DAT"), Path("MWORK\\FAREA.001"), Refusal::PathNotFound, true},
        {Path("MWORK"), Path("MWORK\\FAREA.001"), Refusal::AccessDenied, true},
        {Path("MWORK\\FAREA.DAT"), Path("GONE\\FAREA.001"), Refusal::PathNotFound, false},
        {Path("MWORK\\FAREA.DAT"), Path("LOCKED.001"), Refusal::AccessDenied, false},
        {Path("MWORK\\FAREA.DAT"), Path("MWORK"), Refusal::AccessDenied, false},
        {Path("MWORK\\F*.DAT"), Path("MWORK\\FAREA.001"), Refusal::BadFileName, true},
        {Path("MWORK\\FAREA.DAT"), Path("MWORK\\FAREA.?01"), Refusal::BadFileName, false},
    };
    for (const Case& c : cases) {
        const CopyOutcome outcome = CopyFileSafely(c.source, c.target);
        EXPECT_EQ(outcome.refusal, c.refusal) << c.source << " -> " << c.target;
        // The name must come back just as the caller gave it, not expanded or changed, and never
        // as that of a temporary file.
        EXPECT_EQ(outcome.failedName, c.sourceFailed ? c.source : c.target)
            << c.source << " -> " << c.target;
    }
    // Five of the rows aimed at this file, and all of them failed before it could be touched.
    EXPECT_EQ(ReadBytes(Path("MWORK\\FAREA.001")), old);
    EXPECT_EQ(ReadBytes(Path("LOCKED.001")), old);
    // No temporary file is left behind anywhere.
    std::vector<std::string> names = NamesIn(Path("MWORK"));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"FAREA.001", "FAREA.DAT"}));
    names = NamesIn(dir_);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"LOCKED.001", "MWORK"}));
}

// A full disk needs a small file system made from outside: the Wine test script mounts
// one and names it in AREAFLAG_WIN_FULL_DIR.
TEST_F(WinFilesTest, WriteOnAFullDiskIsDiskFull) {
    // An empty result means that the variable gives no directory, and the test is then skipped.
    const std::string full = areaflag::testing::PathFromEnvironment("AREAFLAG_WIN_FULL_DIR");
    if (full.empty())
        GTEST_SKIP() << "no small file system given (AREAFLAG_WIN_FULL_DIR)";
    const std::string name = full + "\\FAREA.DAT";
    ASSERT_EQ(CreateEmptyFile(name), Refusal::None);
    File file = Open(name, Access::ReadWrite);
    const Bytes record = Pattern(4096, 15);
    Transfer last;
    std::uint64_t offset = 0;
    // The loop relies on a fresh Transfer starting without a refusal. The bound stops it after
    // 409,600,000 bytes if the disk never fills.
    for (int i = 0; i < 100000 && last.refusal == Refusal::None; ++i) {
        last = WriteAt(file, offset, record.data(), record.size());
        offset += record.size();
    }
    EXPECT_EQ(last.refusal, Refusal::DiskFull);
    // The write that meets the full disk may have placed part of its record, but not all of it.
    EXPECT_LT(last.bytes, record.size());
    file.Close();

    // The file just written has used up the disk, so its copy cannot fit. The refusal must blame
    // the target, although the source caused the shortage.
    const CopyOutcome copy = CopyFileSafely(name, full + "\\FAREA.001");
    EXPECT_EQ(copy.refusal, Refusal::DiskFull);
    EXPECT_EQ(copy.failedName, full + "\\FAREA.001");
    // The failed copy may leave neither a partial target nor a temporary file, which would go on
    // taking up space.
    EXPECT_EQ(NamesIn(full), std::vector<std::string>{"FAREA.DAT"});
    ::DeleteFileA(name.c_str());
}

}  // namespace
}  // namespace areaflag::platform
