// Logging a run from a shell in a terminal: the screen is drawn only where standard error
// is that terminal; standard error sent to a file, a pipe or /dev/null gets the plain
// lines, as a run without any terminal does.
#include <gtest/gtest.h>

#include <cstdio>

#include "e2e/board_fixture.h"

namespace areaflag::testing {
namespace {

using Rows = std::vector<std::string>;

const std::string PlainRun =
    "Backing up FAREA.DAT to FAREA.001\n"
    "\n"
    "\n"
    "Processing File Area # 5 \n"
    "Processing File Area # 6 \n"
    "Processing File Area # 7 \n";
const std::string Copied = "        1 file(s) copied\n";

class RunLogTest : public BoardTest {
  protected:
    // areaflag C:\RUN.CFG started by a shell in the terminal; in `redirection`, $0 is
    // areaflag, $1 the configuration file's name and $2, $3 files in the test directory.
    SessionOptions FromShell(const std::string& redirection, const std::string& config) {
        SessionOptions options = Options(config);
        options.argv = {"/bin/sh", "-c", redirection, AREAFLAG_BIN, "C:\\RUN.CFG", Log(), Status()};
        return options;
    }
    std::string Log() const { return dir_.File("run.log"); }
    std::string Status() const { return dir_.File("status"); }
};

TEST_F(RunLogTest, StandardErrorSentElsewhereGetsThePlainLinesAndTheTerminalNothing) {
    struct Case {
        const char* what;
        std::string redirection;
        std::vector<std::string> config;
        int status;
        std::optional<std::string> log;  // nullopt: no log to look at
    };
    const Case cases[] = {
        {"2>file",
         "exec \"$0\" \"$1\" 2>\"$2\"",
         {"C:\\BBS", "on", "5", "7"},
         0,
         PlainRun + CompletionLine(RandomRecords(12), 5, 7, true) + "\n"},
        // Quiet: the same log without the progress lines.
        {"-q 2>file",
         "exec \"$0\" -q \"$1\" 2>\"$2\"",
         {"C:\\BBS", "on", "5", "7"},
         0,
         "Backing up FAREA.DAT to FAREA.001\n\n\n" + CompletionLine(RandomRecords(12), 5, 7, true) +
             "\n"},
        {"--quiet 2>file, a failure report",
         "exec \"$0\" --quiet \"$1\" 2>\"$2\"",
         {"C:\\NOBOARD", "on", "5", "7"},
         76,
         "\nError 76 at pgm-ctr: 65539\n"
         "areaflag: cannot open " +
             dir_.File("NOBOARD/MWORK/FAREA.DAT") + ": no directory " + dir_.File("NOBOARD") +
             " (line 1 of C:\\RUN.CFG: \"C:\\NOBOARD\")\n"},
        {"2>/dev/null",
         "exec \"$0\" \"$1\" 2>/dev/null",
         {"C:\\BBS", "on", "5", "7"},
         0,
         std::nullopt},
        {"2>file, a message",
         "exec \"$0\" \"$1\" 2>\"$2\"",
         {"C:\\BBS", "on", "5", "99"},
         1,
         "Invalid configuration file - Line 4!\n"
         "areaflag: line 4 of C:\\RUN.CFG: \"99\" gives area 99, but " +
             dataFile_ + " holds 12 areas\n"},
        {"2>file, a failure report",
         "exec \"$0\" \"$1\" 2>\"$2\"",
         {"C:\\NOBOARD", "on", "5", "7"},
         76,
         "\nError 76 at pgm-ctr: 65539\n"
         "areaflag: cannot open " +
             dir_.File("NOBOARD/MWORK/FAREA.DAT") + ": no directory " + dir_.File("NOBOARD") +
             " (line 1 of C:\\RUN.CFG: \"C:\\NOBOARD\")\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = RandomRecords(12);
        WriteData(before);
        const RunOutcome run = Run(FromShell(c.redirection, ConfigText(c.config)));
        EXPECT_EQ(run.exit.status, c.status);
        if (c.log.has_value()) {
            EXPECT_EQ(ReadWholeFile(Log()), c.log);
        }
        // Only the interpreter writes to the terminal, through its standard output.
        EXPECT_EQ(run.raw, c.status == 0 ? "        1 file(s) copied\r\n" : "");
        EXPECT_EQ(Data(), c.status == 0 ? WithBit4(before, 5, 7, true) : before);
    }
}

TEST_F(RunLogTest, BothStreamsThroughAPipeHoldTheInterpretersLineInItsPlace) {
    const std::string before = RandomRecords(12);
    WriteData(before);
    const RunOutcome run = Run(FromShell("{ \"$0\" \"$1\" 2>&1; echo $? >\"$3\"; } | cat >\"$2\"",
                                         ConfigText({"C:\\BBS", "on", "5", "7"})));
    EXPECT_EQ(run.exit.status, 0);
    EXPECT_EQ(ReadWholeFile(Status()), "0\n");
    std::string expected = PlainRun + CompletionLine(before, 5, 7, true) + "\n";
    expected.insert(expected.find("Processing"), Copied);
    EXPECT_EQ(ReadWholeFile(Log()), expected);
    EXPECT_EQ(run.raw, "");
    EXPECT_EQ(Data(), WithBit4(before, 5, 7, true));
}

TEST_F(RunLogTest, StandardOutputAloneSentToAFileStillDrawsTheScreen) {
    // Quiet or not, the terminal's screen is the same.
    for (const char* quiet : {"", "-q "}) {
        SCOPED_TRACE(quiet);
        const std::string before = RandomRecords(12);
        WriteData(before);
        const RunOutcome run = Run(FromShell("exec \"$0\" " + std::string(quiet) + "\"$1\" >\"$2\"",
                                             ConfigText({"C:\\BBS", "on", "5", "7"})));
        EXPECT_EQ(run.exit.status, 0);
        EXPECT_EQ(UsedRows(run),
                  (Rows{"Backing up FAREA.DAT to FAREA.001", "", "", "Processing File Area # 5",
                        "Processing File Area # 6", "Processing File Area # 7"}));
        EXPECT_EQ(ReadWholeFile(Log()), Copied);
        EXPECT_EQ(Data(), WithBit4(before, 5, 7, true));
    }
}

TEST_F(RunLogTest, ScheduledJobsLogBothStreamsAndFailFirstOnTheDriveWithoutTheirVariables) {
    // The form of the crontab example: both streams appended to one log, nothing for cron
    // to mail; a second run adds its lines below the first one's.
    const std::string before = RandomRecords(12);
    WriteData(before);
    const std::string config = ConfigText({"C:\\BBS", "on", "5", "7"});
    for (int run = 1; run <= 2; ++run) {
        const RunOutcome outcome = Run(FromShell("exec \"$0\" \"$1\" >>\"$2\" 2>&1", config));
        EXPECT_EQ(outcome.exit.status, 0) << run;
        EXPECT_EQ(outcome.raw, "") << run;
    }
    std::string first = PlainRun + CompletionLine(before, 5, 7, true) + "\n";
    first.insert(first.find("Processing"), Copied);
    std::string second = PlainRun + CompletionLine(WithBit4(before, 5, 7, true), 5, 7, true) + "\n";
    second.insert(second.find("Processing"), Copied);
    EXPECT_EQ(ReadWholeFile(Log()), first + second);
    EXPECT_EQ(Data(), WithBit4(before, 5, 7, true));

    // A job started with neither COMSPEC nor the drive variable (as by cron or systemd
    // with nothing set) ends at the data file's C:\ name, before the backup asks for
    // COMSPEC; nothing is written.
    WriteData(before);
    const std::optional<std::string> backup = Backup();
    SessionOptions bare = FromShell("exec \"$0\" \"$1\" >>\"$2\" 2>&1", config);
    bare.argv[4] = dir_.File("RUN.CFG");
    bare.environment["AREAFLAG_DRIVE_C"] = std::nullopt;
    bare.environment["COMSPEC"] = std::nullopt;
    std::remove(Log().c_str());
    const RunOutcome outcome = Run(bare);
    EXPECT_EQ(outcome.exit.status, 68);
    EXPECT_EQ(ReadWholeFile(Log()).value_or("").rfind("\nError 68 at pgm-ctr: 65539\n", 0), 0u)
        << ReadWholeFile(Log()).value_or("<no log>");
    EXPECT_EQ(Data(), before);
    EXPECT_EQ(Backup(), backup);
}

}  // namespace
}  // namespace areaflag::testing
