// The DOS-name resolver on real directories.
#include "platform/posix/dos_names.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "file_fixtures.h"

namespace areaflag::testing {
namespace {

using platform::Refusal;
using platform::posix::ResolveDosName;

// A board directory C:\BBS, with C: mapped to a fresh temporary directory; the data
// directory and file exist in lower case, as a Linux installation may have them.
class DosNamesTest : public ::testing::Test {
  protected:
    DosNamesTest() : drive_("AREAFLAG_DRIVE_C", root_.path()) {
        std::filesystem::create_directories(root_ / "BBS/mwork");
        WriteText(root_ / "BBS/mwork/farea.dat", "data");
    }

    TempDir root_;
    ScopedEnv drive_;
};

TEST_F(DosNamesTest, FindsComponentsInAnyCaseThroughTheMappedDrive) {
    for (const char* name : {"C:\\BBS\\MWORK\\FAREA.DAT", "c:\\bbs\\Mwork\\Farea.Dat",
                             "C:/BBS/MWORK/FAREA.DAT", "C:\\BBS/mwork\\farea.dat"}) {
        const auto resolved = ResolveDosName(name);
        EXPECT_EQ(resolved.refusal, Refusal::None) << name;
        EXPECT_TRUE(resolved.exists) << name;
        EXPECT_EQ(resolved.hostPath, root_ / "BBS/mwork/farea.dat") << name;
    }
}

TEST_F(DosNamesTest, NameWithoutDriveIsAHostPath) {
    // Absolute: from the host's root, written with backslashes.
    std::string absolute = root_.path() + "\\BBS\\MWORK\\FAREA.DAT";
    std::replace(absolute.begin(), absolute.end(), '/', '\\');
    auto resolved = ResolveDosName(absolute);
    EXPECT_EQ(resolved.refusal, Refusal::None);
    EXPECT_EQ(resolved.hostPath, root_ / "BBS/mwork/farea.dat");

    // Relative: from the working directory.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(root_.path());
    resolved = ResolveDosName("BBS\\MWORK\\FAREA.DAT");
    std::filesystem::current_path(before);
    EXPECT_EQ(resolved.refusal, Refusal::None);
    EXPECT_EQ(resolved.hostPath, "BBS/mwork/farea.dat");
}

TEST_F(DosNamesTest, ExactNameWinsThenTheLowestInByteOrder) {
    const std::string dir = root_ / "BBS/mwork";
    for (const char* name : {"FAREA.001", "farea.001", "Farea.001"})
        WriteText(dir + "/" + name, name);
    // The exact name is taken even where another spelling sorts lower.
    EXPECT_EQ(ResolveDosName("C:\\BBS\\MWORK\\farea.001").hostPath, dir + "/farea.001");
    EXPECT_EQ(ResolveDosName("C:\\BBS\\MWORK\\Farea.001").hostPath, dir + "/Farea.001");
    // No exact match: "FAREA.001" is the lowest of the three.
    EXPECT_EQ(ResolveDosName("C:\\BBS\\MWORK\\fAREA.001").hostPath, dir + "/FAREA.001");

    // The same for directories on the way.
    std::filesystem::create_directories(root_ / "BBS/mWork");
    std::filesystem::create_directories(root_ / "BBS/MWork");
    WriteText(root_ / "BBS/MWork/farea.dat", "other");
    EXPECT_EQ(ResolveDosName("C:\\BBS\\MWORK\\FAREA.DAT").hostPath, root_ / "BBS/MWork/farea.dat");
    EXPECT_EQ(ResolveDosName("C:\\BBS\\mwork\\FAREA.DAT").hostPath, root_ / "BBS/mwork/farea.dat");
}

TEST_F(DosNamesTest, MissingPiecesTellPathFromFile) {
    struct Case {
        std::string name;
        Refusal refusal;
        std::string hostPath;  // "" where it does not matter
    };
    const std::string dir = root_ / "BBS/mwork";
    const Case cases[] = {
        // The last component is missing: the path to create it under, in the existing
        // directory's own case and with the new name's ASCII letters in upper case.
        {"C:\\BBS\\MWORK\\Farea.New", Refusal::FileNotFound, dir + "/FAREA.NEW"},
        // Only a to z change: digits, punctuation and bytes 0x7F and 0xE8 stay.
        {"c:\\bbs\\mwork\\x-1_\350b.\177z", Refusal::FileNotFound, dir + "/X-1_\350B.\177Z"},
        {"C:\\BBS\\MWORK\\new dir\\", Refusal::PathNotFound, ""},
        {"C:\\BBS\\NOWHERE\\FAREA.DAT", Refusal::PathNotFound, ""},
        {"C:\\NOWHERE\\MWORK\\FAREA.DAT", Refusal::PathNotFound, ""},
        // A file where a directory must be.
        {"C:\\BBS\\MWORK\\FAREA.DAT\\X", Refusal::PathNotFound, ""},
        {"C:\\BBS\\MWORK\\FAREA.DAT\\", Refusal::PathNotFound, ""},
        {"C:\\BBS\\NOWHERE\\..\\MWORK\\FAREA.DAT", Refusal::PathNotFound, ""},
        {"", Refusal::FileNotFound, ""},
    };
    for (const Case& c : cases) {
        const auto resolved = ResolveDosName(c.name);
        EXPECT_EQ(resolved.refusal, c.refusal) << c.name;
        EXPECT_FALSE(resolved.exists) << c.name;
        if (!c.hostPath.empty()) {
            EXPECT_EQ(resolved.hostPath, c.hostPath) << c.name;
        }
    }
}

// Resolves `name` in a child with every descriptor of a small limit taken, where no
// directory can be listed; returns the refusal (or 100 when the limit cannot be set).
int RefusalWithoutDescriptors(const std::string& name) {
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit small{32, 32};
        if (::setrlimit(RLIMIT_NOFILE, &small) != 0)
            ::_exit(100);
        while (::dup(0) >= 0) {
        }
        ::_exit(static_cast<int>(ResolveDosName(name).refusal));
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST_F(DosNamesTest, NoDescriptorLeftForTheCaseInsensitiveLookupIsTooManyOpenFiles) {
    // The exact name resolves without a listing; a spelling that is neither the exact
    // one nor the upper-case one needs a listing, which needs a descriptor.
    EXPECT_EQ(RefusalWithoutDescriptors("C:\\BBS\\mwork\\farea.dat"),
              static_cast<int>(Refusal::None));
    EXPECT_EQ(RefusalWithoutDescriptors("C:\\BBS\\MWORK\\FAREA.DAT"),
              static_cast<int>(Refusal::TooManyOpenFiles));
}

TEST_F(DosNamesTest, UpperCaseSpellingIsFoundWithoutListingTheDirectory) {
    // Only the upper-case and a mixed-case spelling exist: the upper-case one is the
    // lowest in byte order and wins, as a listing would have it.
    const std::string dir = root_ / "BBS/mwork";
    WriteText(dir + "/FAREA.002", "upper");
    WriteText(dir + "/Farea.002", "mixed");
    EXPECT_EQ(ResolveDosName("C:\\BBS\\MWORK\\farea.002").hostPath, dir + "/FAREA.002");
    EXPECT_EQ(ResolveDosName("C:\\BBS\\MWORK\\fAREA.002").hostPath, dir + "/FAREA.002");
    // The exact name still comes first.
    EXPECT_EQ(ResolveDosName("C:\\BBS\\MWORK\\Farea.002").hostPath, dir + "/Farea.002");

    // Every component found in upper case ("bbs" as BBS, "farea.002" as FAREA.002) or
    // exactly ("mwork"): the whole name resolves where no directory can be listed.
    EXPECT_EQ(RefusalWithoutDescriptors("c:\\bbs\\mwork\\farea.002"),
              static_cast<int>(Refusal::None));
}

TEST_F(DosNamesTest, WildcardsAndNulAreBadNamesBeforeAnythingElse) {
    for (const std::string& name :
         {std::string("C:\\BBS\\MWORK\\*.DAT"), std::string("C:\\BBS\\MWORK\\FAREA.?AT"),
          std::string("C:\\B?S\\NOWHERE\\FAREA.DAT"), std::string("Q:\\*"),
          std::string("C:\\BBS\\MWORK\\FAREA.DAT\0X", 25), std::string(1, '\0')}) {
        EXPECT_EQ(ResolveDosName(name).refusal, Refusal::BadFileName) << name;
    }
}

TEST_F(DosNamesTest, UnmappedOrBrokenDriveIsInvalid) {
    ::unsetenv("AREAFLAG_DRIVE_Q");
    EXPECT_EQ(ResolveDosName("Q:\\BBS").refusal, Refusal::DriveInvalid);
    {
        ScopedEnv empty("AREAFLAG_DRIVE_Q", "");
        EXPECT_EQ(ResolveDosName("q:\\BBS").refusal, Refusal::DriveInvalid);
    }
    ScopedEnv missing("AREAFLAG_DRIVE_Q", root_ / "no such dir");
    EXPECT_EQ(ResolveDosName("Q:\\BBS").refusal, Refusal::DriveInvalid);
    // Only a letter and a colon are a drive: "1:" is part of a relative name.
    EXPECT_EQ(ResolveDosName("1:\\BBS").refusal, Refusal::PathNotFound);
}

TEST_F(DosNamesTest, EmptyDotAndDotDotComponentsWorkAsOnTheFileSystem) {
    const std::string file = root_ / "BBS/mwork/farea.dat";
    for (const char* name :
         {"C:\\BBS\\\\MWORK\\FAREA.DAT", "C:\\\\BBS\\.\\MWORK\\\\\\FAREA.DAT",
          "C:\\BBS\\MWORK\\..\\MWORK\\FAREA.DAT", "C:BBS\\MWORK\\FAREA.DAT",
          // ".." at the top of a drive stays there, as at the root.
          "C:\\..\\BBS\\MWORK\\FAREA.DAT", "C:..\\..\\BBS\\..\\..\\BBS\\MWORK\\FAREA.DAT"}) {
        const auto resolved = ResolveDosName(name);
        EXPECT_EQ(resolved.refusal, Refusal::None) << name;
        EXPECT_TRUE(std::filesystem::equivalent(resolved.hostPath, file)) << name;
    }
    // A drive alone, or a name ending in a separator, is a directory.
    for (const char* name : {"C:", "C:\\", "C:\\BBS\\", "C:\\BBS\\MWORK\\.", "C:\\.."}) {
        const auto resolved = ResolveDosName(name);
        EXPECT_EQ(resolved.refusal, Refusal::None) << name;
        EXPECT_TRUE(std::filesystem::is_directory(resolved.hostPath)) << name;
    }
    EXPECT_TRUE(std::filesystem::equivalent(ResolveDosName("C:\\..").hostPath, root_.path()));
}

TEST_F(DosNamesTest, OtherBytesAreOrdinaryNameBytesAndOnlyAsciiLettersFold) {
    const std::string dir = root_ / "BBS";
    const std::string odd = " my\nrun \xC8.cfg";  // blanks, a line feed, a byte >= 128
    WriteText(dir + "/" + odd, "x");
    auto resolved = ResolveDosName("C:\\BBS\\" + std::string(" MY\nRUN \xC8.CFG"));
    EXPECT_EQ(resolved.refusal, Refusal::None);
    EXPECT_EQ(resolved.hostPath, dir + "/" + odd);
    // 0xE8 is not 0xC8 in another case: only A-Z and a-z are folded.
    resolved = ResolveDosName("C:\\BBS\\" + std::string(" my\nrun \xE8.cfg"));
    EXPECT_EQ(resolved.refusal, Refusal::FileNotFound);
}

TEST_F(DosNamesTest, HostileNamesAreRefusedCleanly) {
    const std::string longComponent(5000, 'A');
    std::string deep;
    for (int i = 0; i < 3000; ++i)
        deep += "..\\x\\";
    for (const std::string& name :
         {"C:\\" + longComponent, "C:\\BBS\\" + longComponent + "\\FAREA.DAT", "C:\\" + deep,
          std::string(20000, '\\') + "x", "C:" + std::string(20000, '.')}) {
        const auto resolved = ResolveDosName(name);
        EXPECT_NE(resolved.refusal, Refusal::None) << name.substr(0, 40);
        EXPECT_FALSE(resolved.exists);
    }
}

}  // namespace
}  // namespace areaflag::testing
