// The backup is proven, not trusted: whatever the interpreter says, the run changes records
// only when FAREA.001 holds the data file's bytes exactly. A missing, short, late or wrong
// backup is a failed backup, and nothing of the data file changes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "e2e/board_fixture.h"
#include "e2e/fault_support.h"

namespace areaflag::testing {
namespace {

using Rows = std::vector<std::string>;

const std::string BackupFailed = "Backup of FAREA.DAT to FAREA.001 failed!";

class FaultBackupCheckTest : public BoardTest {
  protected:
    // An interpreter made of a shell script's body; it exits 0 unless the body says else.
    std::string Interpreter(const std::string& body) {
        const std::string path = dir_.File("interpreter");
        WriteFile(path, "#!/bin/sh\n" + body + "\nexit 0\n", true);
        return path;
    }

    RunOutcome RunWithComspec(const std::string& comspec) {
        SessionOptions options = Options(ConfigText({"C:\\BBS", "on", "1", "12"}));
        options.environment["COMSPEC"] = comspec;
        return Run(options);
    }

    void ExpectFailedBackup(const RunOutcome& run, const std::string& before) {
        EXPECT_TRUE(run.exit.exited && run.exit.status == 1) << run.raw;
        const Rows rows = UsedRows(run);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back(), BackupFailed);
        EXPECT_TRUE(ProgressAreas(rows).empty()) << "the loop began";
        EXPECT_TRUE(HoldsBytes(ReadWholeFile(dataFile_), before));
    }
};

TEST_F(FaultBackupCheckTest, InterpreterThatSaysItCopiedIsNotTakenAtItsWord) {
    struct Case {
        const char* what;
        std::string comspec;  // empty: the script below
        std::string script;
    };
    const Case cases[] = {
        {"copies nothing", "/bin/true", ""},
        {"writes 100 bytes", "", "head -c 100 \"$AREAFLAG_TEST_DATA\" > \"$AREAFLAG_TEST_BACKUP\""},
        {"writes one byte more", "",
         "{ cat \"$AREAFLAG_TEST_DATA\"; printf x; } > \"$AREAFLAG_TEST_BACKUP\""},
        {"changes one byte", "",
         "cp \"$AREAFLAG_TEST_DATA\" \"$AREAFLAG_TEST_BACKUP\" && printf '\\001' | "
         "dd of=\"$AREAFLAG_TEST_BACKUP\" bs=1 seek=40000 conv=notrunc 2>/dev/null"},
        {"links the data file", "", "ln \"$AREAFLAG_TEST_DATA\" \"$AREAFLAG_TEST_BACKUP\""},
    };
    // 12 records of 0x00 but one byte: a changed byte in a backup stands out only by
    // being compared.
    std::string before(12 * RecordBytes, '\0');
    before[40000] = '\x02';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteData(before);
        ::unlink(backupFile_.c_str());
        SessionOptions options = Options(ConfigText({"C:\\BBS", "on", "1", "12"}));
        options.environment["COMSPEC"] = c.comspec.empty() ? Interpreter(c.script) : c.comspec;
        options.environment["AREAFLAG_TEST_DATA"] = dataFile_;
        options.environment["AREAFLAG_TEST_BACKUP"] = backupFile_;
        ExpectFailedBackup(Run(options), before);
    }
}

TEST_F(FaultBackupCheckTest, CopyLeftToTheBackgroundIsAFailedBackup) {
    const std::string before = RandomRecords(12, 81);
    WriteData(before);
    const std::string done = dir_.File("copied");
    // The hang-up that ends the run's terminal is ignored, so that the late copy goes on.
    const RunOutcome run = RunWithComspec(Interpreter("trap '' HUP\n(sleep 0.5; cp \"" + dataFile_ +
                                                      "\" \"" + backupFile_ + "\" && touch \"" +
                                                      done + "\") </dev/null >/dev/null 2>&1 &"));
    ExpectFailedBackup(run, before);
    // The late copy lands after the run has ended; it is let finish before the board goes.
    for (int i = 0; i < 100 && !ReadWholeFile(done).has_value(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(HoldsBytes(Backup(), before)) << "the late copy never came";
}

// Another process that puts a second file under the copy command's source name,
// MWORK/farea.dat, and takes it away again, by rename, every 0.3 ms: the check that
// the command's source is the data file and the interpreter's own lookup may see
// different files.
class SourceNameFlicker {
  public:
    SourceNameFlicker(const std::string& other, const std::string& sourceName) {
        pid_ = ::fork();
        if (pid_ != 0)
            return;
        for (;;) {
            ::rename(other.c_str(), sourceName.c_str());
            ::usleep(300);
            ::rename(sourceName.c_str(), other.c_str());
            ::usleep(300);
        }
    }
    ~SourceNameFlicker() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    SourceNameFlicker(const SourceNameFlicker&) = delete;
    SourceNameFlicker& operator=(const SourceNameFlicker&) = delete;
    bool started() const { return pid_ > 0; }

  private:
    pid_t pid_ = -1;
};

TEST_F(FaultBackupCheckTest, SourceNameRacedAwayNeverLeavesChangedRecordsWithAWrongBackup) {
    const std::string before = RandomRecords(12, 83);
    const std::string otherBytes = RandomRecords(12, 84);
    const std::string other = mwork_ + "/other";
    WriteFile(other, otherBytes);
    SourceNameFlicker flicker(other, mwork_ + "/farea.dat");
    ASSERT_TRUE(flicker.started());
    int completed = 0;
    int stopped = 0;
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        WriteData(before);
        ::unlink(backupFile_.c_str());
        const RunOutcome run = RunConfig(ConfigText({"C:\\BBS", "on", "1", "12"}));
        ASSERT_TRUE(run.exit.exited) << run.raw;
        if (run.exit.status == 0) {
            ++completed;
            EXPECT_TRUE(HoldsBytes(Backup(), before));
            EXPECT_TRUE(HoldsBytes(ReadWholeFile(dataFile_), WithBit4(before, 1, 12, true)));
        } else {
            ++stopped;
            ExpectFailedBackup(run, before);
        }
    }
    std::printf("[          ] %d runs complete, %d stopped at the backup\n", completed, stopped);
}

}  // namespace
}  // namespace areaflag::testing
