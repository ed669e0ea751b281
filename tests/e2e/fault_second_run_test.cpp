// A second run of the same board while the first is in its backup or its loop, and the
// backups a run keeps: the file before the run is always under FAREA.001 (or, with more
// generations, the one before the run before under FAREA.002), whatever the interpreter
// left there.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "e2e/fault_support.h"

namespace areaflag::testing {
namespace {

// Long enough that the frame after the loop's first comes while it runs.
constexpr int Areas = 12000;

class FaultSecondRunTest : public BoardTest {
  protected:
    // A COMSPEC that waits `seconds` before it hands the command to areaflag-cmd, so that
    // the backup lasts long enough for a second run to start in it.
    std::string SlowInterpreter(const std::string& seconds) {
        const std::string path = dir_.File("slow-cmd.sh");
        WriteFile(path, "#!/bin/sh\nsleep " + seconds + "\nexec '" AREAFLAG_CMD_BIN "' \"$@\"\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }

    // A COMSPEC that runs `script` (sh, with the backup's host path in $BACKUP) in place
    // of the copy and exits 0.
    std::string LyingInterpreter(const std::string& script) {
        const std::string path = dir_.File("lying-cmd.sh");
        WriteFile(path, "#!/bin/sh\nBACKUP='" + backupFile_ + "'\n" + script + "\nexit 0\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }

    std::string Config(bool on = true) {
        return ConfigText({"C:\\BBS", on ? "on" : "off", "1", std::to_string(Areas)});
    }

    std::string KeptName() const { return mwork_ + "/.FAREA.KEPT"; }
    std::string Generation(int n) const { return mwork_ + "/FAREA.00" + std::to_string(n); }
};

// The second run ends with 70 before it copies anything, saying whose run is in the way.
void ExpectRefusedSecondRun(const RunOutcome& second, pid_t first) {
    EXPECT_TRUE(second.exit.exited && second.exit.status == 70) << second.exit.status;
    const std::string words = LastWordsOf(second);
    EXPECT_NE(words.find("another run of areaflag is working on"), std::string::npos) << words;
    EXPECT_NE(words.find("FAREA.DAT"), std::string::npos) << words;
    EXPECT_NE(words.find("(process " + std::to_string(first) + ")"), std::string::npos) << words;
}

TEST_F(FaultSecondRunTest, SecondRunInTheLoopStopsAndThePreRunFileStaysTheBackup) {
    const std::string before = RandomRecords(Areas, 11);
    for (int trial = 0; trial < 8; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        WriteData(before);
        ::unlink(backupFile_.c_str());
        // Held at the frame after the loop's first, wherever the loop is then: the screen
        // follows the loop at the terminal's pace.
        TerminalSession first(Options(Config()));
        ASSERT_TRUE(first.Start());
        ASSERT_TRUE(HoldInTheLoop(first, dataFile_));
        ExpectRefusedSecondRun(Run(Options(Config())), first.Pid());
        EXPECT_TRUE(HoldsBytes(Backup(), before)) << "the second run replaced the backup";
        first.SendInput("\x11");
        const ExitResult exit = first.Wait();
        EXPECT_TRUE(exit.exited && exit.status == 0);
        EXPECT_TRUE(HoldsBytes(Data(), WithBit4(before, 1, Areas, true)));
        EXPECT_TRUE(HoldsBytes(Backup(), before));
    }
}

TEST_F(FaultSecondRunTest, SecondRunDuringTheBackupStopsAndTheOldBackupSurvives) {
    const std::string before = RandomRecords(Areas, 12);
    const std::string oldBackup = RandomRecords(3, 13);
    std::mt19937 random(2413);
    for (int trial = 0; trial < 6; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        WriteData(before);
        WriteFile(backupFile_, oldBackup);
        SessionOptions options = Options(Config());
        options.environment["COMSPEC"] = SlowInterpreter("0.4");
        TerminalSession first(options);
        ASSERT_TRUE(first.Start());
        ASSERT_TRUE(first.WaitForText("Backing up FAREA.DAT to FAREA.001"));
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 200));
        ExpectRefusedSecondRun(Run(Options(Config())), first.Pid());
        // The interpreter's copy runs with the old backup moved aside to the hidden name.
        EXPECT_TRUE(HoldsBytes(ReadWholeFile(KeptName()), oldBackup));
        const ExitResult exit = first.Wait();
        EXPECT_TRUE(exit.exited && exit.status == 0);
        EXPECT_TRUE(HoldsBytes(Backup(), before));
        EXPECT_FALSE(ReadWholeFile(KeptName()).has_value());
    }
}

// A new FAREA.DAT put under the name between the count and the backup is the file the
// run backs up and changes; the run lock goes with it, so a second run stops there too.
TEST_F(FaultSecondRunTest, RunLockFollowsAFileReplacedBeforeTheBackup) {
    const std::string first = RandomRecords(Areas, 20);
    const std::string second = RandomRecords(Areas, 21);
    WriteData(first);
    SessionOptions options = Options(Config());
    options.environment["COMSPEC"] = SlowInterpreter("0.3");
    TerminalSession run(options);
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForText("Backing up FAREA.DAT to FAREA.001"));
    const std::string replacement = mwork_ + "/NEW.DAT";
    WriteFile(replacement, second);
    ASSERT_EQ(::rename(replacement.c_str(), dataFile_.c_str()), 0);
    ASSERT_TRUE(HoldInTheLoop(run, dataFile_));
    ExpectRefusedSecondRun(Run(Options(Config())), run.Pid());
    EXPECT_TRUE(HoldsBytes(Backup(), second));
    run.SendInput("\x11");
    const ExitResult exit = run.Wait();
    EXPECT_TRUE(exit.exited && exit.status == 0);
    EXPECT_TRUE(HoldsBytes(Data(), WithBit4(second, 1, Areas, true)));
}

// Whatever the interpreter leaves under FAREA.001 when it says it copied, or when it
// cannot be started at all, the old backup is back under its name and nothing else is
// left beside it.
TEST_F(FaultSecondRunTest, FailedCopyOrCheckPutsTheOldBackupBack) {
    const std::string before = RandomRecords(Areas, 14);
    const std::string oldBackup = RandomRecords(5, 15);
    const struct {
        const char* what;
        std::string script;  // empty: COMSPEC names no program
        int status;
    } cases[] = {
        {"100 bytes written over it", "head -c 100 /dev/urandom > \"$BACKUP\"", 1},
        {"the backup deleted", "rm -f \"$BACKUP\"", 1},
        {"nothing done", ":", 1},
        {"an empty file put in its place", "rm -f \"$BACKUP\"; : > \"$BACKUP\"", 1},
        {"no interpreter", "", 53},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteData(before);
        WriteFile(backupFile_, oldBackup);
        SessionOptions options = Options(Config());
        options.environment["COMSPEC"] =
            c.script.empty() ? dir_.File("no-such-cmd") : LyingInterpreter(c.script);
        const RunOutcome outcome = Run(options);
        EXPECT_TRUE(outcome.exit.exited && outcome.exit.status == c.status) << outcome.exit.status;
        if (c.status == 1) {
            const std::vector<std::string> rows = UsedRows(outcome);
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(rows.back(), "Backup of FAREA.DAT to FAREA.001 failed!");
        }
        EXPECT_TRUE(HoldsBytes(Data(), before));
        EXPECT_TRUE(HoldsBytes(Backup(), oldBackup));
        EXPECT_EQ(EntriesOf(mwork_).size(), 2u);
    }
}

// A run that was killed while its old backup was kept aside left it under the hidden name
// alone; the next run gives it its name back before anything else, and keeps it through a
// failed copy of its own.
TEST_F(FaultSecondRunTest, BackupLeftAsideByAKilledRunGetsItsNameBack) {
    const std::string before = RandomRecords(Areas, 18);
    const std::string oldBackup = RandomRecords(4, 19);
    WriteData(before);
    WriteFile(KeptName(), oldBackup);
    SessionOptions options = Options(Config());
    options.environment["COMSPEC"] = LyingInterpreter(":");
    const RunOutcome failed = Run(options);
    EXPECT_TRUE(failed.exit.exited && failed.exit.status == 1);
    EXPECT_TRUE(HoldsBytes(Backup(), oldBackup));
    EXPECT_EQ(EntriesOf(mwork_).size(), 2u);

    ::unlink(backupFile_.c_str());
    WriteFile(KeptName(), oldBackup);
    const RunOutcome run = RunConfig(Config());
    EXPECT_TRUE(run.exit.exited && run.exit.status == 0);
    EXPECT_TRUE(HoldsBytes(Backup(), before));
    EXPECT_EQ(EntriesOf(mwork_).size(), 3u);  // and the run's record
}

TEST_F(FaultSecondRunTest, GenerationsKeepTheFileBeforeEachRunAndRotateOnlyAfterAProvenBackup) {
    const std::string original = RandomRecords(Areas, 16);
    WriteData(original);
    std::string expected = original;
    std::vector<std::string> states = {original};
    // Four runs with three generations: each run's pre-run file is FAREA.001, the one before
    // FAREA.002, the one before that FAREA.003; the oldest goes.
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        SessionOptions options = Options(
            ConfigText({"C:\\BBS", run % 2 == 0 ? "on" : "off", std::to_string(run + 1), "40"}));
        options.environment["AREAFLAG_BACKUPS"] = "3";
        const RunOutcome outcome = Run(options);
        ASSERT_TRUE(outcome.exit.exited && outcome.exit.status == 0) << outcome.exit.status;
        expected = WithBit4(expected, run + 1, 40, run % 2 == 0);
        EXPECT_TRUE(HoldsBytes(Data(), expected));
        for (int n = 1; n <= 3; ++n) {
            const int state = static_cast<int>(states.size()) - n;
            if (state >= 0)
                EXPECT_TRUE(HoldsBytes(ReadWholeFile(Generation(n)), states[state])) << n;
            else
                EXPECT_FALSE(ReadWholeFile(Generation(n)).has_value()) << n;
        }
        EXPECT_FALSE(ReadWholeFile(Generation(4)).has_value());
        states.push_back(expected);
    }
    // A failed backup moves no generation.
    SessionOptions failing = Options(Config());
    failing.environment["AREAFLAG_BACKUPS"] = "3";
    failing.environment["COMSPEC"] = LyingInterpreter("rm -f \"$BACKUP\"");
    const RunOutcome outcome = Run(failing);
    EXPECT_TRUE(outcome.exit.exited && outcome.exit.status == 1);
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(HoldsBytes(ReadWholeFile(Generation(n)), states[states.size() - 1 - n])) << n;
}

TEST_F(FaultSecondRunTest, SettingsOutsideTheirRangeStopTheRunBeforeTheBackup) {
    const std::string before = RandomRecords(Areas, 17);
    const struct {
        const char* variable;
        const char* value;
    } cases[] = {{"AREAFLAG_BACKUPS", "0"},        {"AREAFLAG_BACKUPS", "10"},
                 {"AREAFLAG_BACKUPS", "two"},      {"AREAFLAG_BACKUPS", "3 4"},
                 {"AREAFLAG_LOCK_WAIT", "-1"},     {"AREAFLAG_LOCK_WAIT", ""},
                 {"AREAFLAG_LOCK_WAIT", "  "},     {"AREAFLAG_LOCK_WAIT", "86401"},
                 {"AREAFLAG_LOCK_WAIT", "0086401"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        WriteData(before);
        SessionOptions options = Options(Config());
        options.environment[c.variable] = c.value;
        const RunOutcome outcome = Run(options);
        EXPECT_TRUE(outcome.exit.exited && outcome.exit.status == 5) << outcome.exit.status;
        // Read before the count, so the report stands where one before the backup does, with
        // no "Backing up" line above it.
        EXPECT_EQ(UsedRows(outcome), (std::vector<std::string>{"", "Error 5 at pgm-ctr: 9"}));
        EXPECT_NE(LastWordsOf(outcome).find(c.variable), std::string::npos) << LastWordsOf(outcome);
        // Nothing of the run is shown before the report: no copy was begun.
        EXPECT_EQ(UsedRows(outcome), (std::vector<std::string>{"", "Error 5 at pgm-ctr: 9"}));
        EXPECT_TRUE(HoldsBytes(Data(), before));
        EXPECT_FALSE(Backup().has_value());
    }
}

}  // namespace
}  // namespace areaflag::testing
