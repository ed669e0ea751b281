// Long names on Win32: a full path past MAX_PATH works, given as it is or with the
// "\\?\" prefix, in the opens and in the access checks alike; a name that is still too
// long is "path not found", not "access denied".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/access_checks.h"
#include "platform/files.h"
#include "platform/win32/names.h"
#include "platform/win32/system_error.h"
#include "win_test_support.h"

namespace areaflag::platform {
namespace {

using areaflag::testing::Bytes;
using areaflag::testing::Pattern;

class WinLongNamesTest : public areaflag::testing::WinDirectoryTest {
  protected:
    // A directory under the test's own whose full path is over 300 characters: five parts
    // of 60 letters.
    std::string DeepDirectory() {
        std::string path = dir_;
        for (char letter = 'A'; letter < 'F'; ++letter) {
            path += std::string(60, letter) + "\\";
            EXPECT_TRUE(::CreateDirectoryW(SystemName(path).c_str(), nullptr) ||
                        ::GetLastError() == ERROR_ALREADY_EXISTS)
                << path << ": " << ::GetLastError();
        }
        return path;
    }

    // The deep directories and their files go first: the fixture's own clean-up walks
    // names of ordinary length only.
    void TearDown() override {
        std::string path = dir_;
        std::vector<std::string> directories;
        for (char letter = 'A'; letter < 'F'; ++letter) {
            path += std::string(60, letter) + "\\";
            directories.push_back(path);
        }
        for (auto at = directories.rbegin(); at != directories.rend(); ++at) {
            for (const std::string& name : NamesIn(*at))
                ::DeleteFileW(SystemName(*at + name).c_str());
            ::RemoveDirectoryW(SystemName(*at).c_str());
        }
        WinDirectoryTest::TearDown();
    }

    // The names in a directory, "." and ".." left out, through the system's own listing
    // (the names here are ASCII).
    static std::vector<std::string> NamesIn(const std::string& directory) {
        std::vector<std::string> names;
        WIN32_FIND_DATAW found{};
        const HANDLE listing = ::FindFirstFileW(SystemName(directory + "*").c_str(), &found);
        if (listing == INVALID_HANDLE_VALUE)
            return names;
        do {
            std::string name;
            for (const wchar_t* c = found.cFileName; *c != L'\0'; ++c)
                name += static_cast<char>(*c);
            if (name != "." && name != "..")
                names.push_back(name);
        } while (::FindNextFileW(listing, &found));
        ::FindClose(listing);
        return names;
    }

    static Bytes ReadLong(const std::string& name) {
        FileOpen opened = OpenFile(name, Access::ReadOnly);
        const FileLength length = LengthOf(opened.file);
        Bytes bytes(static_cast<std::size_t>(length.bytes));
        const Transfer read = ReadAt(opened.file, 0, bytes.data(), bytes.size());
        bytes.resize(read.refusal == Refusal::None ? read.bytes : 0);
        return bytes;
    }
};

TEST_F(WinLongNamesTest, LongFullPathsWorkAsTheyStandAndWithThePrefix) {
    const std::string deep = DeepDirectory();
    ASSERT_GT(deep.size(), 300u);
    const std::string data = deep + "FAREA.DAT";
    EXPECT_EQ(CreateEmptyFile(data), Refusal::None);
    for (const std::string& name : {data, "\\\\?\\" + data}) {
        SCOPED_TRACE(name);
        FileOpen opened = OpenFile(name, Access::ReadWrite);
        ASSERT_EQ(opened.refusal, Refusal::None);
        const Bytes bytes = Pattern(3 * 4096, 7);
        EXPECT_EQ(WriteAt(opened.file, 0, bytes.data(), bytes.size()).refusal, Refusal::None);
        opened.file.Close();
        EXPECT_EQ(CopyFileSafely(name, deep + "FAREA.001").refusal, Refusal::None);
        EXPECT_EQ(ReadLong(deep + "FAREA.001"), bytes);
        EXPECT_TRUE(NamesSameFile(name, data));
    }
    EXPECT_EQ(NamesIn(deep), (std::vector<std::string>{"FAREA.001", "FAREA.DAT"}))
        << "a temporary file left";
}

// The access checks look at a long name as the opens reach it: what stands there is
// judged (a read-only file, a directory), and a missing directory is told as missing.
TEST_F(WinLongNamesTest, AccessChecksJudgeLongNamesAsTheOpensReachThem) {
    const std::string deep = DeepDirectory();
    const std::string data = deep + "FAREA.DAT";
    ASSERT_EQ(CreateEmptyFile(data), Refusal::None);
    EXPECT_EQ(WriteAnswerOf(data).refusal, Refusal::None);
    EXPECT_EQ(ReplaceAnswerOf(deep + "FAREA.001", 3 * 4096).refusal, Refusal::None);
    EXPECT_EQ(ReplaceAnswerOf("\\\\?\\" + deep + "FAREA.001", 0).refusal, Refusal::None);
    EXPECT_EQ(ReplaceAnswerOf(deep + "NONE\\FAREA.001", 0).refusal, Refusal::PathNotFound);
    EXPECT_EQ(ReplaceAnswerOf(Path("NONE\\FAREA.001"), 0).refusal, Refusal::PathNotFound);

    ASSERT_TRUE(::SetFileAttributesW(SystemName(data).c_str(), FILE_ATTRIBUTE_READONLY));
    const AccessAnswer readOnly = WriteAnswerOf(data);
    ::SetFileAttributesW(SystemName(data).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(readOnly.refusal, Refusal::AccessDenied);
    EXPECT_EQ(readOnly.reason.kind, ReasonKind::NotWritable);

    const std::string folder = deep + "FAREA.DIR";
    ASSERT_TRUE(::CreateDirectoryW(SystemName(folder).c_str(), nullptr));
    const InterpreterRun start = StartAnswerOf(folder);
    EXPECT_EQ(ReplaceAnswerOf(folder, 0).reason.kind, ReasonKind::Directory);
    ::RemoveDirectoryW(SystemName(folder).c_str());
    EXPECT_EQ(start.refusal, Refusal::AccessDenied);
    EXPECT_EQ(start.reason.kind, ReasonKind::Directory);
    EXPECT_EQ(StartAnswerOf(deep + "CMD.EXE").refusal, Refusal::FileNotFound);
}

TEST_F(WinLongNamesTest, PrefixIsNoWildcardButLaterQuestionMarksAre) {
    const std::string data = Path("FAREA.DAT");
    ASSERT_EQ(CreateEmptyFile(data), Refusal::None);
    EXPECT_EQ(OpenFile("\\\\?\\" + data, Access::ReadOnly).refusal, Refusal::None);
    EXPECT_EQ(OpenFile("\\\\?\\" + Path("FAREA.?AT"), Access::ReadOnly).refusal,
              Refusal::BadFileName);
    EXPECT_EQ(OpenFile("\\\\?\\" + Path("*.DAT"), Access::ReadOnly).refusal, Refusal::BadFileName);
}

TEST_F(WinLongNamesTest, NameStillTooLongIsPathNotFound) {
    EXPECT_EQ(RefusalOfSystemError(ERROR_FILENAME_EXCED_RANGE), Refusal::PathNotFound);
    // A part longer than any file system takes, as the directory of a data file: the name
    // is too long even with the prefix.
    const std::string name = Path(std::string(300, 'L') + "\\FAREA.DAT");
    for (const Access access : {Access::ReadWrite, Access::ReadOnly}) {
        const FileOpen opened = OpenFile(name, access);
        EXPECT_EQ(opened.refusal, Refusal::PathNotFound) << ::GetLastError();
    }
    EXPECT_EQ(CreateEmptyFile(name), Refusal::PathNotFound);
    EXPECT_EQ(CopyFileSafely(name, Path("FAREA.001")).refusal, Refusal::PathNotFound);
}

}  // namespace
}  // namespace areaflag::platform
