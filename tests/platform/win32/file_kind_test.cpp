// What stands under a name on Windows, where names are handed over as they stand.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/file_kind.h"
#include "win_test_support.h"

namespace areaflag::platform {
namespace {

using areaflag::testing::Pattern;
using areaflag::testing::WriteBytes;

// Checks KindOfFile against a real directory tree, where letter case makes no difference, a
// trailing backslash still names the directory, and a name with nothing under it gives Unknown and
// not an error.
class WinFileKindTest : public areaflag::testing::WinDirectoryTest {};

TEST_F(WinFileKindTest, ADirectoryIsToldFromAFileAndAMissingNameIsUnknown) {
    std::filesystem::create_directories(Path("MWORK\\AREAS"));
    WriteBytes(Path("MWORK\\FAREA.DAT"), Pattern(100, 1));
    struct Case {
        std::string name;
        FileKind kind;
    };
    // The two Unknown cases differ in depth: FAREA.001 is missing from a directory that exists,
    // while for NOWHERE the directory itself is missing.
    const Case cases[] = {
        {Path("MWORK\\FAREA.DAT"), FileKind::Regular},
        {Path("mwork\\farea.dat"), FileKind::Regular},
        {Path("MWORK\\AREAS"), FileKind::Directory},
        {Path("MWORK\\"), FileKind::Directory},
        {Path("MWORK\\FAREA.001"), FileKind::Unknown},
        {Path("NOWHERE\\FAREA.DAT"), FileKind::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KindOfFile(c.name), c.kind) << c.name;
}

}  // namespace
}  // namespace areaflag::platform
