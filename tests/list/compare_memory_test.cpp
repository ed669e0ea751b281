// areaflag-list --compare on two large files: the memory it needs does not grow with the
// files, and what it says is what it says of small ones.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "list/list_fixture.h"

namespace areaflag::testing {
namespace {

constexpr off_t GiB = off_t{1} << 30;

// A sparse file of `size` bytes, zero but for one byte at each of `bytes`' offsets.
bool PutSparse(const std::string& path, off_t size,
               const std::vector<std::pair<off_t, char>>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool good = ::ftruncate(fd, size) == 0;
    for (const auto& [at, value] : bytes)
        good = good && ::pwrite(fd, &value, 1, at) == 1;
    return ::close(fd) == 0 && good;
}

struct MeasuredRun {
    int status = -1;
    long peakKiB = 0;  // the child's peak resident set
    std::string out;
};

// areaflag-list with `args`, its standard output kept, its peak resident set measured.
MeasuredRun RunMeasured(const std::vector<std::string>& args, const std::string& outPath) {
    std::vector<std::string> argv = {AREAFLAG_LIST_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    MeasuredRun run;
    const pid_t child = ::fork();
    if (child < 0)
        return run;
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || ::dup2(out, 1) < 0)
            ::_exit(126);
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKiB = usage.ru_maxrss;
    run.out = ReadWholeFile(outPath).value_or("");
    return run;
}

// What a build with the address sanitizer holds anyway, for its shadow memory.
#if defined(__SANITIZE_ADDRESS__)
constexpr long AllowedKiB = 64 * 1024;
#else
constexpr long AllowedKiB = 8 * 1024;
#endif

class CompareMemoryTest : public ListToolTest {};

TEST_F(CompareMemoryTest, TwoOneGibFilesAreComparedInLittleMemory) {
    const std::string oldFile = dir_.File("OLD.DAT");
    const std::string newFile = dir_.File("NEW.DAT");
    // Area 3 has one other byte changed, area 7 bit 4 of Flags; and far past the last area
    // a run reaches (32,767), the bytes after it differ at two offsets.
    const off_t flags7 = 6 * static_cast<off_t>(RecordBytes) + static_cast<off_t>(FlagsAt);
    const off_t tail1 = 600 * (off_t{1} << 20) + 5;
    ASSERT_TRUE(PutSparse(oldFile, GiB, {}));
    ASSERT_TRUE(PutSparse(newFile, GiB,
                          {{2 * static_cast<off_t>(RecordBytes) + 100, 'x'},
                           {flags7, static_cast<char>(Bit4)},
                           {tail1, 'y'},
                           {GiB - 1, 'z'}}));
    const MeasuredRun run = RunMeasured({"--compare", oldFile, newFile}, dir_.File("out"));
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.out,
              " area  bit4    text\n"
              "    7  0 -> 1  \n"
              "1 of 32767 areas differ in bit 4.\n"
              "Other bytes differ in 1 area, 1 byte in all:\n"
              "  area 3: 1 byte, at offset 100\n"
              "The bytes after area 32767 differ, from file offset " +
                  std::to_string(tail1) + " on.\n");
    EXPECT_LT(run.peakKiB, AllowedKiB) << "peak resident set in KiB";
}

// Holes that both files have are skipped, not read: two sparse files of a TiB, equal but
// for data far past the areas, are compared in moments (read byte for byte, at a few GiB
// a second, they would take minutes), and what differs is still found to the byte.
TEST_F(CompareMemoryTest, HolesBothFilesShareAreSkippedNotRead) {
    constexpr off_t TiB = off_t{1} << 40;
    const std::string oldFile = dir_.File("OLD.DAT");
    const std::string newFile = dir_.File("NEW.DAT");
    const off_t shared = 300 * GiB + 7;
    const off_t differs = TiB - 3 * GiB + 11;
    if (!PutSparse(oldFile, TiB, {{shared, 's'}, {differs, 'a'}}))
        GTEST_SKIP() << "this file system takes no sparse file of 1 TiB";
    ASSERT_TRUE(PutSparse(newFile, TiB, {{shared, 's'}, {differs, 'b'}}));
    struct Case {
        const char* what;
        std::string newFile;
        int status;
        std::string lastLine;
    };
    const Case cases[] = {
        {"equal", oldFile, 0, "0 of 32767 areas differ in bit 4. No other byte differs.\n"},
        {"one byte apart", newFile, 1,
         "The bytes after area 32767 differ, from file offset " + std::to_string(differs) +
             " on.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = std::chrono::steady_clock::now();
        const MeasuredRun run = RunMeasured({"--compare", oldFile, c.newFile}, dir_.File("out"));
        const auto seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
        EXPECT_EQ(run.status, c.status) << run.out;
        EXPECT_EQ(run.out,
                  " area  bit4    text\n" +
                      std::string(c.status == 0 ? "" : "0 of 32767 areas differ in bit 4.\n") +
                      c.lastLine);
        EXPECT_LT(seconds.count(), 20.0) << "the holes were read";
        EXPECT_LT(run.peakKiB, AllowedKiB) << "peak resident set in KiB";
    }
}

}  // namespace
}  // namespace areaflag::testing
