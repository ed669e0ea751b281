// The backups' names on Win32: names made anew in capitals, names that exist kept in their
// case, the kept name hidden while it holds a file of its own, and a refusal that a
// read-only attribute explains told with the file that has it.
#include "platform/backup_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/files.h"
#include "win_test_support.h"

namespace areaflag::platform {
namespace {

using areaflag::testing::Bytes;
using areaflag::testing::NamesIn;
using areaflag::testing::Pattern;
using areaflag::testing::ReadBytes;
using areaflag::testing::WriteBytes;

class WinBackupNamesTest : public areaflag::testing::WinDirectoryTest {
  protected:
    bool Stored(const std::string& leaf) const {
        const std::vector<std::string> names = NamesIn(dir_);
        return std::find(names.begin(), names.end(), leaf) != names.end();
    }
    DWORD Attributes(const std::string& leaf) const {
        return ::GetFileAttributesA(Path(leaf).c_str());
    }
    static bool Has(DWORD attributes, DWORD attribute) {
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & attribute) != 0;
    }
};

TEST_F(WinBackupNamesTest, NewNamesInCapitalsAndOldOnesInTheirCase) {
    const Bytes old = Pattern(5000, 1);
    WriteBytes(Path("farea.001"), old);
    // Aside under the kept name: made in capitals, hidden, the old backup's bytes.
    ASSERT_EQ(RenameToFreeName(Path("farea.001"), Path(".farea.kept")).refusal, Refusal::None);
    EXPECT_TRUE(Stored(".FAREA.KEPT")) << "the kept name is not in capitals";
    EXPECT_TRUE(Has(Attributes(".FAREA.KEPT"), FILE_ATTRIBUTE_HIDDEN)) << "kept file not hidden";
    // Given a generation's name: in capitals and seen again.
    ASSERT_EQ(RenameOver(Path(".farea.kept"), Path("farea.002")).refusal, Refusal::None);
    EXPECT_TRUE(Stored("FAREA.002"));
    EXPECT_FALSE(Has(Attributes("FAREA.002"), FILE_ATTRIBUTE_HIDDEN)) << "FAREA.002 hidden";
    EXPECT_EQ(ReadBytes(Path("FAREA.002")), old);
    // A name that exists in small letters keeps them when a file is moved over it.
    WriteBytes(Path("farea.003"), Pattern(10, 2));
    ASSERT_EQ(RenameOver(Path("FAREA.002"), Path("FAREA.003")).refusal, Refusal::None);
    EXPECT_TRUE(Stored("farea.003"));
    EXPECT_EQ(ReadBytes(Path("farea.003")), old);
    // The safe copy's new target, and the words' name of a backup, as the disk has them.
    WriteBytes(Path("FAREA.DAT"), Pattern(4096, 3));
    ASSERT_EQ(CopyFileSafely(Path("FAREA.DAT"), Path("first.001")).refusal, Refusal::None);
    EXPECT_TRUE(Stored("FIRST.001"));
    const std::string shown = HostPathForName(Path("first.001"));
    EXPECT_EQ(shown.substr(shown.size() - 10), "\\FIRST.001") << shown;
    EXPECT_EQ(NameAsFound(Path("first.001")), Path("FIRST.001"));
}

TEST_F(WinBackupNamesTest, ASecondNameByLinkLeavesTheFileSeen) {
    WriteBytes(Path("FAREA.001"), Pattern(100, 4));
    const SecondName second = GiveSecondName(Path("FAREA.001"), Path(".farea.kept"));
    ASSERT_EQ(second.refusal, Refusal::None);
    EXPECT_TRUE(Stored(".FAREA.KEPT"));
    // A link shares the file's attributes: hiding it would hide FAREA.001 too.
    if (!second.renamed)
        EXPECT_FALSE(Has(Attributes("FAREA.001"), FILE_ATTRIBUTE_HIDDEN)) << "FAREA.001 hidden";
    else
        EXPECT_TRUE(Has(Attributes(".FAREA.KEPT"), FILE_ATTRIBUTE_HIDDEN));
}

TEST_F(WinBackupNamesTest, ReadOnlyFilesAreNamedAsTheReasonAndKeepTheirMark) {
    if (!areaflag::testing::ReadOnlyIsEnforced(dir_))
        GTEST_SKIP() << "the read-only attribute is not enforced here (Wine as root)";
    // Each change that the read-only FAREA.002 refuses says so and names it: a removal
    // always; moving it, or moving a file over it, where the file system refuses that too.
    struct Case {
        const char* what;
        NameChange (*change)(const std::string& dir);
        bool alwaysRefused;
    };
    const Case cases[] = {
        {"removed", [](const std::string& dir) { return RemoveName(dir + "FAREA.002"); }, true},
        {"moved to FAREA.003",
         [](const std::string& dir) { return RenameOver(dir + "FAREA.002", dir + "FAREA.003"); },
         false},
        {"moved over",
         [](const std::string& dir) { return RenameOver(dir + ".FAREA.KEPT", dir + "FAREA.002"); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* leaf : {"FAREA.002", "FAREA.003", ".FAREA.KEPT"}) {
            ::SetFileAttributesA(Path(leaf).c_str(), FILE_ATTRIBUTE_NORMAL);
            ::DeleteFileA(Path(leaf).c_str());
        }
        WriteBytes(Path(".FAREA.KEPT"), Pattern(100, 5));
        WriteBytes(Path("FAREA.002"), Pattern(100, 6));
        ::SetFileAttributesA(Path("FAREA.002").c_str(), FILE_ATTRIBUTE_READONLY);
        const NameChange change = c.change(dir_);
        if (change.refusal == Refusal::None) {
            EXPECT_FALSE(c.alwaysRefused) << "a read-only file was removed";
            continue;
        }
        EXPECT_EQ(change.refusal, Refusal::AccessDenied);
        EXPECT_EQ(change.reason.kind, ReasonKind::ReadOnlyAttribute);
        const std::string& place = change.reason.place;
        EXPECT_EQ(place.substr(place.size() - std::min<std::size_t>(10, place.size())),
                  "\\FAREA.002")
            << place;
        EXPECT_EQ(change.reason.number, 0);
    }
    // A read-only old backup moved aside and back: hidden while kept, read-only throughout;
    // where the system refuses to move it, the refusal names the attribute.
    WriteBytes(Path("FAREA.001"), Pattern(100, 7));
    ::SetFileAttributesA(Path("FAREA.001").c_str(), FILE_ATTRIBUTE_READONLY);
    ::SetFileAttributesA(Path(".FAREA.KEPT").c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileA(Path(".FAREA.KEPT").c_str());
    const NameChange aside = RenameToFreeName(Path("FAREA.001"), Path(".farea.kept"));
    if (aside.refusal != Refusal::None) {
        EXPECT_EQ(aside.reason.kind, ReasonKind::ReadOnlyAttribute);
        return;
    }
    EXPECT_TRUE(Has(Attributes(".FAREA.KEPT"), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(Has(Attributes(".FAREA.KEPT"), FILE_ATTRIBUTE_READONLY));
    const NameChange removed = RemoveName(Path(".FAREA.KEPT"));
    EXPECT_EQ(removed.reason.kind, ReasonKind::ReadOnlyAttribute);
    EXPECT_EQ(removed.reason.number, 1) << "a hidden file's ATTRIB needs -H too";
    ASSERT_EQ(RenameOver(Path(".FAREA.KEPT"), Path("FAREA.001"), true).refusal, Refusal::None);
    EXPECT_FALSE(Has(Attributes("FAREA.001"), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(Has(Attributes("FAREA.001"), FILE_ATTRIBUTE_READONLY));
}

}  // namespace
}  // namespace areaflag::platform
