// Where no unnamed temporary file can be made (a file system without them, an old kernel),
// the backup's copy falls back to a named temporary file: the backup is as complete, and
// nothing is left beside it. The system refuses the unnamed file for real here, through a
// seccomp filter around the run, so the fall-back is tested on any file system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/board_fixture.h"
#include "e2e/fault_support.h"

namespace areaflag::testing {
namespace {

class FaultNoUnnamedFileTest : public BoardTest {};

TEST_F(FaultNoUnnamedFileTest, BackupFallsBackToANamedTemporaryFileAndLeavesNothing) {
    struct Case {
        const char* what;
        const char* board;  // the board's directory in C:
    };
    // The interpreter's COPY, and the program's own copy (a blank in the base path).
    const Case cases[] = {{"areaflag-cmd's COPY", "BBS"}, {"the program's own copy", "MY BBS"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string mwork = dir_.File(c.board) + "/MWORK";
        ::mkdir(dir_.File(c.board).c_str(), 0755);
        ::mkdir(mwork.c_str(), 0755);
        const std::string before = RandomRecords(300, 71);
        WriteFile(mwork + "/FAREA.DAT", before);
        WriteFile(mwork + "/FAREA.001", "an old backup");

        SessionOptions options =
            Options(ConfigText({std::string("C:\\") + c.board, "on", "5", "300"}));
        options.argv.insert(options.argv.begin(), AREAFLAG_NO_UNNAMED_FILES);
        const RunOutcome run = Run(options);

        ASSERT_TRUE(run.exit.exited);
        EXPECT_EQ(run.exit.status, 0);
        EXPECT_EQ(ReadWholeFile(mwork + "/FAREA.001"), before);
        EXPECT_EQ(ReadWholeFile(mwork + "/FAREA.DAT"), WithBit4(before, 5, 300, true));
        // The data file, its backup and the run's record.
        EXPECT_EQ(EntriesOf(mwork).size(), 3u) << "a temporary file was left in MWORK";
    }
}

}  // namespace
}  // namespace areaflag::testing
