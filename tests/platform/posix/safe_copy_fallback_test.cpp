// The safe copy on a file system that offers no unnamed temporary file and keeps no owners
// or permission bits per file (FAT16): it falls back to a named temporary, makes no change
// of owner or bits that FAT cannot keep, and the copy is as good as anywhere else.
#include <gtest/gtest.h>

#include <string>

#include "file_fixtures.h"
#include "platform/files.h"
#include "support/fat_mount.h"

namespace areaflag::testing {
namespace {

TEST(SafeCopyFallbackTest, FileSystemWithoutUnnamedFilesGetsACompleteCopyAndNoTemporary) {
    TempDir work;
    const FatMount fat(work.path());
    if (!fat.Mounted())
        GTEST_SKIP() << fat.why();
    const std::string point = fat.point();
    const Bytes data = PatternBytes(300 * 1024 + 17);
    WriteBytes(point + "/FAREA.DAT", data);
    ScopedEnv drive("AREAFLAG_DRIVE_V", point);
    // A first copy makes the target, a second replaces it.
    for (const bool replaces : {false, true}) {
        SCOPED_TRACE(replaces ? "over an old target" : "a new target");
        const auto copied = platform::CopyFileSafely("V:\\FAREA.DAT", "V:\\FAREA.001");
        EXPECT_EQ(copied.refusal, platform::Refusal::None);
        EXPECT_EQ(ReadBytes(point + "/FAREA.001"), data);
        EXPECT_EQ(NamesIn(point), (std::vector<std::string>{"FAREA.001", "FAREA.DAT"}));
    }
}

}  // namespace
}  // namespace areaflag::testing
