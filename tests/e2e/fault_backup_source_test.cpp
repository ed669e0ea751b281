// The backup is always of the file that the loop changes. Where the copy command's source
// would find another file than the data file (names that differ only in case on a file
// system where letters count, another user's link), the program copies the data file
// itself, and the interpreter is not asked.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/board_fixture.h"
#include "e2e/fault_support.h"
#include "e2e/other_user.h"

namespace areaflag::testing {
namespace {

class FaultBackupSourceTest : public BoardTest {
  protected:
    // An interpreter that notes that it ran, then makes the copy with areaflag-cmd.
    std::string NotingInterpreter() {
        const std::string path = dir_.File("noting-interpreter");
        WriteFile(
            path,
            "#!/bin/sh\necho ran >> \"" + Log() + "\"\nexec \"" AREAFLAG_CMD_BIN "\" \"$@\"\n",
            true);
        return path;
    }
    std::string Log() const { return dir_.File("interpreter.log"); }

    // Runs areas 5 to 7 on C:\BBS; checks the run and that the backup at `backup` holds
    // `before`, the data file's bytes before the run.
    void ExpectBackupOfTheDataFile(const std::string& data, const std::string& before,
                                   const std::string& backup) {
        SessionOptions options = Options(ConfigText({"C:\\BBS", "on", "5", "7"}));
        options.environment["COMSPEC"] = NotingInterpreter();
        const RunOutcome run = Run(options);
        EXPECT_EQ(run.exit.status, 0) << run.raw;
        ASSERT_GE(UsedRows(run).size(), 4u) << run.raw;
        EXPECT_EQ(UsedRows(run)[3], "Processing File Area # 5");
        EXPECT_FALSE(ReadWholeFile(Log()).has_value()) << "the interpreter ran";
        EXPECT_TRUE(HoldsBytes(ReadWholeFile(backup), before));
        EXPECT_TRUE(HoldsBytes(ReadWholeFile(data), WithBit4(before, 5, 7, true)));
        ::unlink(Log().c_str());
    }
};

TEST_F(FaultBackupSourceTest, NamesThatDifferOnlyInCaseBackUpTheFileTheLoopChanges) {
    struct Case {
        const char* what;
        std::string data;   // the file that the loop opens, under C:\BBS
        std::string other;  // the file that the copy command's source finds
        std::string backup;
    };
    const Case cases[] = {
        {"FAREA.DAT beside farea.dat", "MWORK/FAREA.DAT", "MWORK/farea.dat", "MWORK/FAREA.001"},
        {"MWORK beside mwork", "MWORK/FAREA.DAT", "mwork/farea.dat", "mwork/FAREA.001"},
        // No exact match for the data file: the lowest name in byte order is opened.
        {"Farea.dat beside farea.dat", "MWORK/Farea.dat", "MWORK/farea.dat", "MWORK/FAREA.001"},
    };
    const std::string before = RandomRecords(12, 53);
    const std::string otherBytes = RandomRecords(12, 59);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* directory : {"MWORK", "mwork"})
            std::filesystem::remove_all(board_ + "/" + directory);
        std::filesystem::create_directories(board_ + "/MWORK");
        std::filesystem::create_directories(
            std::filesystem::path(board_ + "/" + c.other).parent_path());
        WriteFile(board_ + "/" + c.data, before);
        WriteFile(board_ + "/" + c.other, otherBytes);

        ExpectBackupOfTheDataFile(board_ + "/" + c.data, before, board_ + "/" + c.backup);
        EXPECT_TRUE(HoldsBytes(ReadWholeFile(board_ + "/" + c.other), otherBytes));
    }
}

TEST_F(FaultBackupSourceTest, SourceThatIsAnotherUsersLinkBacksUpTheDataFile) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's link needs root";
    const std::string rootFile = dir_.File("root-file");
    const std::string rootBytes = "only root may read this\n";
    ASSERT_TRUE(PutFile(rootFile, rootBytes, 0600));
    ASSERT_EQ(::chown(mwork_.c_str(), Nobody, Nobody), 0);
    const std::string before = RandomRecords(12, 61);
    WriteData(before);
    ASSERT_TRUE(LinkAs(Nobody, rootFile, mwork_ + "/farea.dat"));

    ExpectBackupOfTheDataFile(dataFile_, before, mwork_ + "/FAREA.001");
    EXPECT_TRUE(HoldsBytes(ReadWholeFile(rootFile), rootBytes));
}

}  // namespace
}  // namespace areaflag::testing
