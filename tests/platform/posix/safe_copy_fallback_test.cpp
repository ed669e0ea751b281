// The safe copy on a file system that offers no unnamed temporary file (vfat): it falls
// back to a named one, and the copy is as good as anywhere else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "file_fixtures.h"
#include "platform/files.h"

namespace areaflag::testing {
namespace {

// Lines in /proc/filesystems hold an optional "nodev", a tab and the name, so only the end of a
// line is compared: for "vfat" that is the last four characters. A file system whose module is not
// loaded is not listed, and the test is then skipped.
bool KernelKnows(const std::string& fileSystem) {
    std::ifstream known("/proc/filesystems");
    for (std::string line; std::getline(known, line);) {
        if (line.size() >= fileSystem.size() &&
            line.compare(line.size() - fileSystem.size(), fileSystem.size(), fileSystem) == 0)
            return true;
    }
    return false;
}

TEST(SafeCopyFallbackTest, FileSystemWithoutUnnamedFilesGetsACompleteCopyAndNoTemporary) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a vfat image needs root";
    if (std::system("command -v mkfs.vfat >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "mkfs.vfat (dosfstools) is not installed, so no file system "
                        "without O_TMPFILE support can be made here";
    if (!KernelKnows("vfat"))
        GTEST_SKIP() << "the kernel has no vfat, the file system without O_TMPFILE here";
    TempDir work;
    const std::string image = work / "disk.img";
    const std::string point = work / "disk";
    ASSERT_EQ(std::system(("truncate -s 8M '" + image + "' && mkfs.vfat -q '" + image +
                           "' >/dev/null && mkdir '" + point + "'")
                              .c_str()),
              0);
    if (std::system(("mount -o loop '" + image + "' '" + point + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "a loop mount is refused here";
    // 307,217 bytes: several blocks and an odd remainder, so a copy that lost or padded its last
    // partial block would differ.
    const Bytes data = PatternBytes(300 * 1024 + 17);
    WriteBytes(point + "/FAREA.DAT", data);
    WriteText(point + "/FAREA.001", "old backup");
    ScopedEnv drive("AREAFLAG_DRIVE_V", point);

    const auto copied = platform::CopyFileSafely("V:\\FAREA.DAT", "V:\\FAREA.001");
    // Content and names are gathered before the unmount, after which the directory no longer shows
    // them. The unmount in turn comes before `work` goes out of scope, as a mounted directory
    // cannot be removed.
    const Bytes backup = ReadBytes(point + "/FAREA.001");
    const std::vector<std::string> names = NamesIn(point);
    EXPECT_EQ(std::system(("umount '" + point + "'").c_str()), 0);
    EXPECT_EQ(copied.refusal, platform::Refusal::None);
    EXPECT_EQ(backup, data);
    // A named temporary file left behind would show up as a third name.
    EXPECT_EQ(names, (std::vector<std::string>{"FAREA.001", "FAREA.DAT"}));
}

}  // namespace
}  // namespace areaflag::testing
