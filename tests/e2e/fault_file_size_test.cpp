// A limit on the size of the files the run may write (`ulimit -f`, RLIMIT_FSIZE): a write
// past it fails as on a full disk, instead of the kernel's signal ending the program with
// no word, whether the backup or the loop meets it.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/board_fixture.h"
#include "e2e/fault_support.h"

namespace areaflag::testing {
namespace {

using Names = std::vector<std::string>;

const std::string BackupFailed = "Backup of FAREA.DAT to FAREA.001 failed!";

// 40 blocks of 512 bytes: room for 5 of the 12 records.
constexpr int LimitBlocks = 40;

class FaultFileSizeTest : public BoardTest {
  protected:
    // areaflag started by a shell that first lowers its own soft limit.
    SessionOptions UnderLimit(const std::string& config) {
        SessionOptions options = Options(config);
        options.argv = {"/bin/sh", "-c",
                        "ulimit -S -f " + std::to_string(LimitBlocks) + " && exec \"$0\" \"$@\"",
                        AREAFLAG_BIN, "C:\\RUN.CFG"};
        return options;
    }
};

TEST_F(FaultFileSizeTest, BackupThatReachesTheLimitFailsAndLeavesNoTemporaryFile) {
    struct Case {
        const char* what;
        std::string board;
        std::string reason;  // the interpreter's line above the message, if any
    };
    const Case cases[] = {
        {"interpreter's COPY", "BBS", "Insufficient disk space - C:\\BBS\\mwork\\farea.001"},
        {"program's own copy", std::string(57, 'S'), ""},
    };
    const std::string before = RandomRecords(12, 67);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string mwork = dir_.File(c.board) + "/MWORK";
        ::mkdir(dir_.File(c.board).c_str(), 0755);
        ::mkdir(mwork.c_str(), 0755);
        WriteFile(mwork + "/FAREA.DAT", before);
        WriteFile(mwork + "/farea.001", "the old backup");

        const RunOutcome run = Run(UnderLimit(ConfigText({"C:\\" + c.board, "on", "1", "5"})));
        EXPECT_TRUE(run.exit.exited) << "ended by signal " << run.exit.signal;
        EXPECT_EQ(run.exit.status, 1);
        const std::vector<std::string> rows = UsedRows(run);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back(), BackupFailed) << run.raw;
        if (!c.reason.empty()) {
            ASSERT_GE(rows.size(), 2u);
            EXPECT_EQ(rows[rows.size() - 2], c.reason);
        }
        EXPECT_TRUE(ProgressAreas(rows).empty()) << "the loop began";
        EXPECT_TRUE(HoldsBytes(ReadWholeFile(mwork + "/FAREA.DAT"), before));
        EXPECT_TRUE(HoldsBytes(ReadWholeFile(mwork + "/farea.001"), "the old backup"));
        Names names = EntriesOf(mwork);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (Names{"FAREA.DAT", "farea.001"}));
    }
}

TEST_F(FaultFileSizeTest, RecordWritePastTheLimitIsReportedAsDiskFull) {
    // The interpreter lifts the soft limit for itself, so the backup is made whole; the
    // loop then meets the limit at area 6, which starts at its boundary.
    const std::string interpreter = dir_.File("unlimited-interpreter");
    WriteFile(interpreter,
              "#!/bin/sh\nulimit -S -f unlimited && exec \"" AREAFLAG_CMD_BIN "\" \"$@\"\n", true);
    const std::string before = RandomRecords(12, 71);
    WriteData(before);
    SessionOptions options = UnderLimit(ConfigText({"C:\\BBS", "on", "1", "12"}));
    options.environment["COMSPEC"] = interpreter;

    const RunOutcome run = Run(options);
    EXPECT_TRUE(run.exit.exited) << "ended by signal " << run.exit.signal;
    EXPECT_EQ(run.exit.status, 61);
    const std::vector<std::string> rows = UsedRows(run);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), "Error 61 at pgm-ctr: 65545") << run.raw;
    EXPECT_EQ(LastProgressArea(rows), 6);
    EXPECT_TRUE(HoldsBytes(Data(), WithBit4(before, 1, 5, true)));
    EXPECT_TRUE(HoldsBytes(Backup(), before));
}

TEST_F(FaultFileSizeTest, InterpreterStartsWithTheFileSizeSignalAtItsDefault) {
    // areaflag itself ignores SIGXFSZ; what it starts gets the default back, as the break
    // keys do: a program in the interpreter that writes past its limit is ended by it
    // (status 128 + 25 in the shell), not told EFBIG.
    const std::string status = dir_.File("status");
    const std::string interpreter = dir_.File("probing-interpreter");
    WriteFile(interpreter,
              "#!/bin/sh\n( ulimit -S -f 1; head -c 4096 /dev/zero > \"" + dir_.File("big") +
                  "\" ); echo $? > \"" + status + "\"\nexec \"" AREAFLAG_CMD_BIN "\" \"$@\"\n",
              true);
    const std::string before = RandomRecords(12, 79);
    WriteData(before);
    SessionOptions options = Options(ConfigText({"C:\\BBS", "on", "1", "2"}));
    options.environment["COMSPEC"] = interpreter;

    const RunOutcome run = Run(options);
    EXPECT_EQ(run.exit.status, 0);
    EXPECT_EQ(ReadWholeFile(status), "153\n");
    EXPECT_TRUE(HoldsBytes(Backup(), before));
}

}  // namespace
}  // namespace areaflag::testing
