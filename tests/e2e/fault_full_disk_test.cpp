// A disk that fills up while the backup is written: the run stops before any record
// changes, and the old FAREA.001 survives, whether the interpreter's COPY or the program's
// own copy (for a base path too long for the interpreter's command) writes it.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/board_fixture.h"
#include "e2e/fault_support.h"

namespace areaflag::testing {
namespace {

const std::string BackupFailed = "Backup of FAREA.DAT to FAREA.001 failed!";

class FaultFullDiskTest : public BoardTest {};

TEST_F(FaultFullDiskTest, BackupThatRunsOutOfRoomKeepsTheOldOneAndChangesNoRecord) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    struct Case {
        const char* what;
        std::string board;  // under C:
        int records;        // with the old backup's one page, what is left of 64 KiB
    };
    // "C:\" and 57 letters: a base path of 60 characters, copied by the program itself.
    const std::string longName(57, 'F');
    const Case cases[] = {
        {"own copy, room for part of it", longName, 12},
        {"own copy, no room at all", longName, 15},
        {"interpreter's COPY, no room at all", "BBS", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string mwork = dir_.File(c.board) + "/MWORK";
        ::mkdir(dir_.File(c.board).c_str(), 0755);
        ::mkdir(mwork.c_str(), 0755);
        MountedTmpfs tmpfs(mwork, "64k");
        if (!tmpfs.mounted())
            GTEST_SKIP() << "tmpfs mount refused here";
        const std::string before = RandomRecords(c.records, 5);
        WriteFile(mwork + "/FAREA.DAT", before);
        WriteFile(mwork + "/farea.001", "the old backup");
        ASSERT_EQ(ReadWholeFile(mwork + "/FAREA.DAT"), before) << "the board does not fit";
        struct statvfs space {};
        ASSERT_EQ(::statvfs(mwork.c_str(), &space), 0);
        const unsigned long long room =
            static_cast<unsigned long long>(space.f_bavail) * space.f_frsize;
        ASSERT_LT(room, before.size()) << "there is room for a whole copy";

        const RunOutcome run = RunConfig(ConfigText({"C:\\" + c.board, "on", "1", "5"}));
        EXPECT_EQ(run.exit.status, 1);
        const std::vector<std::string> rows = UsedRows(run);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front(), "Backing up FAREA.DAT to FAREA.001");
        EXPECT_EQ(rows.back(), BackupFailed) << run.raw;
        EXPECT_TRUE(ProgressAreas(rows).empty()) << "the loop began";
        EXPECT_EQ(ReadWholeFile(mwork + "/FAREA.DAT"), before);
        EXPECT_EQ(ReadWholeFile(mwork + "/farea.001"), "the old backup");
        // The failed copy took its temporary file away again.
        std::vector<std::string> names = EntriesOf(mwork);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"FAREA.DAT", "farea.001"}));
    }
}

}  // namespace
}  // namespace areaflag::testing
