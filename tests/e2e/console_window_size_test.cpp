// A terminal that reports a window larger than 1,024 columns or rows: the screen is drawn
// as on a window of at most 1,024 in each direction, in the memory and time of such a
// window, however large the reported size.
#include <gtest/gtest.h>

#include "e2e/board_fixture.h"
#include "e2e/fault_support.h"

namespace areaflag::testing {
namespace {

class ConsoleWindowSizeTest : public BoardTest {
  protected:
    // A whole run over areas 1 to 46 on a terminal that reports `reported` and is read by
    // an emulator of `drawn`. The program's address space is limited to 1 GiB, so a screen
    // model that grows with the reported size ends the run instead of the machine's memory.
    RunOutcome RunOn(std::pair<int, int> reported, std::pair<int, int> drawn) {
        WriteData(before_);
        SessionOptions options = Options(ConfigText({"C:\\BBS", "on", "1", "46"}));
#if !defined(__SANITIZE_ADDRESS__)
        options.argv = {"/bin/sh", "-c", "ulimit -v 1048576 && exec \"$0\" \"$@\"", AREAFLAG_BIN,
                        "C:\\RUN.CFG"};
#endif
        options.columns = drawn.first;
        options.rows = drawn.second;
        options.reportedColumns = reported.first;
        options.reportedRows = reported.second;
        return Run(options);
    }

    const std::string before_ = RandomRecords(46, 73);
};

TEST_F(ConsoleWindowSizeTest, WindowOver1024IsTakenAs1024) {
    struct Case {
        std::pair<int, int> reported;
        std::pair<int, int> taken;
    };
    const Case cases[] = {
        {{65535, 65535}, {1024, 1024}},
        {{4000, 30}, {1024, 30}},
        {{100, 1025}, {100, 1024}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.reported.first) + " x " + std::to_string(c.reported.second));
        // The same run on a terminal that reports the size taken draws the same screen.
        const RunOutcome capped = RunOn(c.reported, c.taken);
        EXPECT_EQ(capped.exit.status, 0) << capped.raw.substr(0, 200);
        EXPECT_TRUE(HoldsBytes(Data(), WithBit4(before_, 1, 46, true)));
        const RunOutcome plain = RunOn(c.taken, c.taken);
        EXPECT_EQ(plain.exit.status, 0);
        ASSERT_FALSE(UsedRows(plain).empty());
        EXPECT_EQ(UsedRows(plain).back(), "Processing File Area # 46");
        EXPECT_EQ(UsedRows(capped), UsedRows(plain));
        EXPECT_EQ(capped.cursorRow, plain.cursorRow);
        EXPECT_EQ(capped.cursorColumn, plain.cursorColumn);
    }
}

}  // namespace
}  // namespace areaflag::testing
