// Another process rewriting records outside the range while areaflag's area loop runs over
// a large range: areaflag reads and writes only the records of its range, whole, so none
// of the other process's writes is lost. (A write during the backup makes the backup
// differ from the data file, which stops the run before the loop: see the backup check.)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

#include <gtest/gtest.h>

#include "e2e/board_fixture.h"
#include "e2e/fault_support.h"

namespace areaflag::testing {
namespace {

// The range is long enough that its progress lines overflow what a stopped terminal
// holds, so that a run stopped anywhere in its first thousands of areas is held there.
constexpr int AreaTotal = 8000;
constexpr int First = 101;
constexpr int Last = 7900;
// The other program's records: the first, the two beside each end of the range, the last.
constexpr int Rewritten[] = {1, 99, 100, 7901, 7902, 8000};
constexpr std::size_t RewrittenCount = sizeof Rewritten / sizeof Rewritten[0];

// What the writer process and the test share.
struct WriterState {
    std::atomic<std::uint64_t> writes{0};
    std::atomic<bool> stop{false};
    std::atomic<int> failedErrno{0};
};

// A child process that rewrites the records of `Rewritten` in turn, one whole record per
// pwrite, until told to stop.
class RecordWriter {
  public:
    explicit RecordWriter(const std::string& dataFile) {
        void* shared = ::mmap(nullptr, sizeof(WriterState), PROT_READ | PROT_WRITE,
                              MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED)
            return;
        state_ = new (shared) WriterState;
        // The record contents are made before the fork, so that the child only stamps and
        // writes them.
        for (std::uint32_t i = 0; i < 64; ++i)
            records_.push_back(RandomRecords(1, 1000 + i));
        const int fd = ::open(dataFile.c_str(), O_WRONLY);
        if (fd < 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0)
            Loop(fd);
        ::close(fd);
    }
    ~RecordWriter() {
        Stop();
        if (state_ != nullptr)
            ::munmap(state_, sizeof(WriterState));
    }
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    bool started() const { return pid_ > 0; }
    std::uint64_t writes() const { return state_->writes.load(); }
    int failedErrno() const { return state_->failedErrno.load(); }

    // Stops the child and waits for it; afterwards `writes()` is final.
    void Stop() {
        if (pid_ <= 0)
            return;
        state_->stop = true;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    // The file as the writer left it on top of `bytes`: each of its records holds its last
    // write.
    std::string Apply(std::string bytes) const {
        const std::uint64_t total = writes();
        for (std::size_t k = 0; k < RewrittenCount && k < total; ++k) {
            const std::uint64_t last = k + (total - 1 - k) / RewrittenCount * RewrittenCount;
            const std::string record = RecordWithStamp(last);
            bytes.replace(static_cast<std::size_t>(Rewritten[k] - 1) * RecordBytes, RecordBytes,
                          record);
        }
        return bytes;
    }

  private:
    // The contents of the `write`-th rewrite (counting from 0): one of the prepared records
    // with the write's number spread over it, so that every write differs from every other.
    std::string RecordWithStamp(std::uint64_t write) const {
        std::string record = records_[write % 64];
        for (int i = 0; i < 8; ++i)
            record[static_cast<std::size_t>(i) * 512] =
                static_cast<char>((write >> (8 * i)) & 0xFF);
        return record;
    }

    [[noreturn]] void Loop(int fd) {
        for (std::uint64_t write = 0; !state_->stop.load(); ++write) {
            const std::string record = RecordWithStamp(write);
            const off_t at =
                static_cast<off_t>(Rewritten[write % RewrittenCount] - 1) * RecordBytes;
            if (::pwrite(fd, record.data(), RecordBytes, at) != static_cast<ssize_t>(RecordBytes)) {
                state_->failedErrno = errno == 0 ? -1 : errno;
                ::_exit(1);
            }
            state_->writes = write + 1;
        }
        ::_exit(0);
    }

    WriterState* state_ = nullptr;
    std::vector<std::string> records_;
    pid_t pid_ = -1;
};

class FaultConcurrentWriterTest : public BoardTest {};

TEST_F(FaultConcurrentWriterTest, WritesOutsideTheRangeAreNeverLost) {
    const std::string before = RandomRecords(AreaTotal, 31) + std::string(100, '\x5A');
    WriteData(before);

    TerminalSession session(
        Options(ConfigText({"C:\\BBS", "on", std::to_string(First), std::to_string(Last)})));
    ASSERT_TRUE(session.Start());
    // The writer starts once the loop has begun and keeps writing to after the run's end.
    // The run is held at a progress line until the writer has written a few times, so that
    // a loop faster than the writer's start still meets its writes.
    ASSERT_TRUE(HoldInTheLoop(session, dataFile_)) << "the run was not held";
    RecordWriter writer(dataFile_);
    ASSERT_TRUE(writer.started()) << "cannot start the writer";
    const std::uint64_t atLoopStart = writer.writes();
    EXPECT_TRUE(session.WaitUntil([&] { return writer.writes() >= 2 * RewrittenCount; }));
    session.SendInput("\x11");
    const ExitResult exit = session.Wait();
    const std::uint64_t atRunEnd = writer.writes();
    writer.Stop();

    EXPECT_TRUE(exit.exited && exit.status == 0) << session.ScreenText();
    EXPECT_EQ(writer.failedErrno(), 0);
    EXPECT_GT(atRunEnd, atLoopStart) << "no rewrite while the loop went on";
    EXPECT_EQ(LastProgressArea(session.Rows()), Last);

    // Each rewritten record holds the writer's last write, every other record outside the
    // range and the bytes after the last whole record are as before, and the range has bit
    // 4 set and nothing else changed.
    const std::string expected = writer.Apply(WithBit4(before, First, Last, true));
    EXPECT_EQ(FirstDifference(Data(), expected), "");
}

}  // namespace
}  // namespace areaflag::testing
