// A complete run is on the disk before it says so: the data file is flushed after the
// last area's write and before the completion line, seen in a trace of the run's system
// calls; and a flush the disk refuses ends the run as a failed write, without the line.
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/board_fixture.h"
#include "support/temp_dir.h"

namespace areaflag::testing {
namespace {

constexpr char Strace[] = "/usr/bin/strace";

class RunFlushTest : public BoardTest {
  protected:
    void SetUp() override {
        BoardTest::SetUp();
        if (::access(Strace, X_OK) != 0)
            GTEST_SKIP() << "strace is not installed";
    }

    // The run over areas 1 to `areas` under strace with `traceOptions`; its trace in
    // `trace_`, one line a call.
    RunOutcome TracedRun(int areas, std::vector<std::string> traceOptions) {
        SessionOptions options = Options(ConfigText({"C:\\BBS", "on", "1", std::to_string(areas)}));
        options.columns = 300;
        // A sanitizer's build looks for leaks at the end, which it cannot do under a tracer.
        options.environment["ASAN_OPTIONS"] = "detect_leaks=0";
        std::vector<std::string> argv = {Strace, "-qq", "-y", "-o", tracePath_};
        argv.insert(argv.end(), traceOptions.begin(), traceOptions.end());
        argv.insert(argv.end(), options.argv.begin(), options.argv.end());
        options.argv = argv;
        const RunOutcome outcome = Run(options);
        std::ifstream in(tracePath_);
        for (std::string line; std::getline(in, line);)
            trace_.push_back(line);
        return outcome;
    }

    // The first line of the trace from `from` on that holds every one of `parts`; -1 when
    // none does.
    int TraceLine(const std::vector<std::string>& parts, int from = 0) const {
        for (int i = from; i < static_cast<int>(trace_.size()); ++i) {
            bool all = true;
            for (const std::string& part : parts)
                all = all && trace_[static_cast<std::size_t>(i)].find(part) != std::string::npos;
            if (all)
                return i;
        }
        return -1;
    }

    std::string tracePath_ = dir_.File("trace");
    std::vector<std::string> trace_;
};

TEST_F(RunFlushTest, DataFileIsFlushedAfterTheLastWriteAndBeforeTheCompletionLine) {
    constexpr int Areas = 40;
    const std::string before = RandomRecords(Areas, 61);
    WriteData(before);
    const RunOutcome outcome = TracedRun(Areas, {"-e", "trace=pwrite64,fdatasync,write,writev"});
    ASSERT_TRUE(outcome.exit.exited && outcome.exit.status == 0) << outcome.exit.status;
    EXPECT_EQ(LastWordsOf(outcome), CompletionLine(before, 1, Areas, true));
    const std::string lastOffset = std::to_string((Areas - 1) * RecordBytes);
    const int lastWrite = TraceLine({"pwrite64(", "FAREA.DAT>", ", 4096, " + lastOffset + ")"});
    const int flush = TraceLine({"fdatasync(", "FAREA.DAT>", ") = 0"});
    const int completion = TraceLine({"(2<", "areaflag: areas 1 to 40"});
    ASSERT_GE(lastWrite, 0) << "no write of the last area in the trace";
    EXPECT_GT(flush, lastWrite) << "no flush of FAREA.DAT after the last area's write";
    EXPECT_GT(completion, flush) << "the completion line came before the flush";
    EXPECT_EQ(TraceLine({"pwrite64(", "FAREA.DAT>"}, lastWrite + 1), -1)
        << "a write of the data file after the flush";
}

// The disk refuses the flush (an I/O error, as a failing disk or a lost network share
// answers): the run ends with 72 at the flush's own place, and its words say what failed.
TEST_F(RunFlushTest, RefusedFlushIsAFailedWriteAndNoCompletion) {
    constexpr int Areas = 12;
    WriteData(RandomRecords(Areas, 62));
    const RunOutcome outcome =
        TracedRun(Areas, {"-e", "trace=fdatasync", "-e", "inject=fdatasync:error=EIO"});
    EXPECT_TRUE(outcome.exit.exited && outcome.exit.status == 72) << outcome.exit.status;
    EXPECT_EQ(UsedRows(outcome).back(), "Error 72 at pgm-ctr: 65550");
    EXPECT_EQ(LastWordsOf(outcome), "areaflag: cannot bring the run's writes to " + dataFile_ +
                                        " onto the disk: read or write fault (an I/O error)");
}

}  // namespace
}  // namespace areaflag::testing
