// A board on FAT16 (a DOS partition, a USB stick, the drive a DOS emulator shares): the file
// system keeps one owner and one set of permission bits for every file and has neither
// unnamed files nor second names, and the whole job runs there like anywhere else, run
// after run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "e2e/board_fixture.h"
#include "e2e/fault_support.h"
#include "support/fat_mount.h"

namespace areaflag::testing {
namespace {

class FaultFatBoardTest : public BoardTest {};

TEST_F(FaultFatBoardTest, TwoRunsCompleteWithProvenBackupsWhoeverCopies) {
    const FatMount fat(dir_.path());
    if (!fat.Mounted())
        GTEST_SKIP() << fat.why();
    // The interpreter's COPY, and the program's own copy for a base path too long for the
    // interpreter's command.
    for (const std::string& board : {std::string("BBS"), std::string(50, 'W')}) {
        SCOPED_TRACE(board.size() > 3 ? "program's own copy" : "interpreter's COPY");
        const std::string mwork = fat.point() + "/" + board + "/MWORK";
        std::filesystem::create_directories(mwork);
        std::string data = RandomRecords(12, 29);
        WriteFile(mwork + "/FAREA.DAT", data);
        // The second run finds the first one's backup and replaces it.
        bool recorded = false;
        for (const bool on : {true, false}) {
            SCOPED_TRACE(on ? "first run" : "second run");
            SessionOptions options =
                Options(ConfigText({"D:\\" + board, on ? "on" : "off", "2", "5"}));
            options.environment["AREAFLAG_DRIVE_D"] = fat.point();
            const RunOutcome run = Run(std::move(options));
            ASSERT_EQ(run.exit.status, 0) << run.raw;
            EXPECT_EQ(LastWordsOf(run).rfind("areaflag: areas 2 to 5 of ", 0), 0u) << run.raw;
            EXPECT_TRUE(HoldsBytes(ReadWholeFile(mwork + "/FAREA.001"), data));
            // A run that changes a record leaves its record beside the backup.
            recorded = recorded || WithBit4(data, 2, 5, on) != data;
            data = WithBit4(data, 2, 5, on);
            EXPECT_TRUE(HoldsBytes(ReadWholeFile(mwork + "/FAREA.DAT"), data));
            std::vector<std::string> entries = EntriesOf(mwork);
            std::sort(entries.begin(), entries.end());
            std::vector<std::string> expected = {"FAREA.001", "FAREA.DAT"};
            if (recorded)
                expected.insert(expected.begin(), ".FAREA.RUN");
            EXPECT_EQ(entries, expected);
        }
    }
}

}  // namespace
}  // namespace areaflag::testing
