// Where a name stands on the host, for the words after a failed run: found as the files
// are found, absolute, with the first directory that blocks it.
#include "platform/host_place.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "file_fixtures.h"

namespace areaflag::testing {
namespace {

TEST(HostPlaceTest, NamesItsHostPathAndTheFirstDirectoryThatBlocksIt) {
    TempDir root;
    const ScopedEnv drive("AREAFLAG_DRIVE_C", root.path());
    std::filesystem::create_directories(root / "bbs/mwork");
    WriteText(root / "bbs/mwork/farea.dat", "data");
    struct Case {
        const char* name;
        std::string hostPath;
        std::string blockedAt;
        bool blockedByFile;
        std::string unmappedDrive;
    };
    const Case cases[] = {
        // Found in any case of its letters, as an open finds it.
        {"C:\\BBS\\MWORK\\FAREA.DAT", root / "bbs/mwork/farea.dat", "", false, ""},
        // A missing file: its directory as found, its name as written.
        {"C:\\BBS\\MWORK\\farea.001", root / "bbs/mwork/farea.001", "", false, ""},
        {"C:\\BBS\\NOWORK\\FAREA.DAT", root / "bbs/NOWORK/FAREA.DAT", root / "bbs/NOWORK", false,
         ""},
        {"C:\\BBS \\MWORK\\FAREA.DAT", root / "BBS /MWORK/FAREA.DAT", root / "BBS ", false, ""},
        {"C:\\BBS\\MWORK\\FAREA.DAT\\X", root / "bbs/mwork/farea.dat/X",
         root / "bbs/mwork/farea.dat", true, ""},
        // A relative name, made absolute by the working directory.
        {"bbs\\mwork", root / "bbs/mwork", "", false, ""},
        {"Q:\\BBS", "", "", false, "AREAFLAG_DRIVE_Q"},
        {"C:\\RUN*.CFG", "", "", false, ""},
    };
    const std::string before = std::filesystem::current_path().string();
    ASSERT_EQ(::chdir(root.path().c_str()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::HostPlace place = platform::PlaceOfName(c.name);
        EXPECT_EQ(place.hostPath, c.hostPath);
        EXPECT_EQ(place.blockedAt, c.blockedAt);
        EXPECT_EQ(place.blockedByFile, c.blockedByFile);
        EXPECT_EQ(place.unmappedDrive, c.unmappedDrive);
    }
    ASSERT_EQ(::chdir(before.c_str()), 0);
}

}  // namespace
}  // namespace areaflag::testing
