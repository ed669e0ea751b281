// Whether two names reach one file on Windows, where letters do not count and names are
// handed over as they stand.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files.h"
#include "win_test_support.h"

namespace areaflag::platform {
namespace {

using areaflag::testing::Pattern;
using areaflag::testing::WriteBytes;

class WinSameFileTest : public areaflag::testing::WinDirectoryTest {};

TEST_F(WinSameFileTest, OneFileUnderAnyCaseOfItsNameAndNoOtherFile) {
    std::filesystem::create_directories(Path("MWORK"));
    WriteBytes(Path("MWORK\\FAREA.DAT"), Pattern(100, 1));
    WriteBytes(Path("MWORK\\FAREA.001"), Pattern(100, 1));  // the same bytes, another file
    struct Case {
        std::string first;
        std::string second;
        bool same;
    };
    const Case cases[] = {
        {Path("MWORK\\FAREA.DAT"), Path("mwork\\farea.dat"), true},
        {Path("MWORK\\FAREA.DAT"), Path("MWORK\\.\\FAREA.DAT"), true},
        {Path("MWORK\\FAREA.DAT"), Path("MWORK\\FAREA.001"), false},
        {Path("MWORK\\FAREA.DAT"), Path("MWORK\\MISSING.DAT"), false},
        {Path("MWORK\\MISSING.DAT"), Path("MWORK\\MISSING.DAT"), false},
        {Path("MWORK\\*.DAT"), Path("MWORK\\FAREA.DAT"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NamesSameFile(c.first, c.second), c.same) << c.first << " / " << c.second;
}

}  // namespace
}  // namespace areaflag::platform
