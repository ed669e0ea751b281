// The memory a run needs does not grow with the data file: the backup is compared with it
// block by block, and nothing of either file is kept.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "e2e/board_fixture.h"

namespace areaflag::testing {
namespace {

// Makes the data file `records` records long, zero but for one marked byte per record,
// without writing the zeros (the backup writes them).
bool MakeLongDataFile(const std::string& path, int records) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool good = ::ftruncate(fd, static_cast<off_t>(records) * RecordBytes) == 0;
    for (int record = 0; good && record < records; ++record) {
        const char mark = static_cast<char>('A' + record % 26);
        good = ::pwrite(fd, &mark, 1, static_cast<off_t>(record) * RecordBytes) == 1;
    }
    return ::close(fd) == 0 && good;
}

class RunMemoryTest : public BoardTest {
  protected:
    long PeakOfRunWith(int records) {
        if (!MakeLongDataFile(dataFile_, records))
            return -1;
        ::unlink(backupFile_.c_str());
        const RunOutcome run = RunConfig(ConfigText({"C:\\BBS", "on", "1", "10"}));
        EXPECT_TRUE(run.exit.exited && run.exit.status == 0) << run.raw;
        EXPECT_EQ(ReadWholeFile(backupFile_).value_or("").size(),
                  static_cast<std::size_t>(records) * RecordBytes);
        return run.exit.peakKiB;
    }
};

TEST_F(RunMemoryTest, PeakDoesNotGrowWithTheDataFile) {
    const long small = PeakOfRunWith(16);
    // 64 MiB: were either file held whole, the peak would grow by at least that much.
    const long large = PeakOfRunWith(16384);
    ASSERT_GT(small, 0);
    ASSERT_GT(large, 0);
    // What a run shares with every other program varies a little from run to run with
    // where the system places the libraries.
    EXPECT_LT(large - small, 1024)
        << "peak resident set in KiB: " << small << " with 16 records, " << large << " with 16,384";
}

}  // namespace
}  // namespace areaflag::testing
