// The line after a run that did not complete: below the screen's last row (or the log's
// last line), what failed, on which host path and why, or the figures behind a range
// message; the report itself unchanged, and the cursor left at the start of a fresh line.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "e2e/board_fixture.h"
#include "e2e/fault_support.h"

namespace areaflag::testing {
namespace {

using Rows = std::vector<std::string>;

class LastWordsTest : public BoardTest {
  protected:
    // areaflag on `configName`, its standard error sent to a log by the shell.
    SessionOptions Logged(SessionOptions options) const {
        const std::string name = options.argv.at(1);
        options.argv = {"/bin/sh", "-c", "exec \"$0\" \"$1\" 2>\"$2\"", AREAFLAG_BIN, name, Log()};
        return options;
    }
    std::string Log() const { return dir_.File("run.log"); }
};

TEST_F(LastWordsTest, SayWhatFailedWhereAndWhyBelowTheReport) {
    struct Case {
        const char* what;
        std::string config;
        Rows report;        // the screen's rows, exactly as without the last words
        std::string words;  // the line below them
        std::function<bool()> prepare = [] { return true; };
        const char* name = "C:\\RUN.CFG";
        bool needsRoot = false;
    };
    const std::string data = dataFile_;
    const Rows noMwork{"", "Error 76 at pgm-ctr: 65539"};
    // The interpreter makes the backup, then fills MWORK's small file system, so that the
    // first record written into the data file's hole finds no room.
    const std::string filling = dir_.File("filling-interpreter");
    WriteFile(filling,
              "#!/bin/sh\n\"" AREAFLAG_CMD_BIN "\" \"$@\" || exit 1\ncat /dev/zero >\"" + mwork_ +
                  "/FILLER\" 2>/dev/null\ntruncate -s -4096 \"" + mwork_ + "/FILLER\"\nexit 0\n",
              true);
    std::unique_ptr<MountedTmpfs> tmpfs;
    const Case cases[] = {
        {"missing MWORK", ConfigText({"C:\\BBS", "on", "5", "7"}), noMwork,
         "areaflag: cannot open " + mwork_ + "/FAREA.DAT: no directory " + mwork_ +
             " (line 1 of C:\\RUN.CFG: \"C:\\BBS\")",
         [&] { return ::rename(mwork_.c_str(), dir_.File("OLD").c_str()) == 0; }},
        {"a blank at the end of line 1", ConfigText({"C:\\BBS ", "on", "5", "7"}), noMwork,
         "areaflag: cannot open " + board_ + " /MWORK/FAREA.DAT: no directory " + board_ +
             "  (line 1 of C:\\RUN.CFG: \"C:\\BBS \", which ends in a blank)"},
        {"a UTF-8 byte order mark", "\xEF\xBB\xBF" + ConfigText({"C:\\BBS", "on", "5", "7"}),
         noMwork,
         "areaflag: cannot open " + dir_.path() + "/<U+FEFF>C:/BBS/MWORK/FAREA.DAT: " +
             "no directory " + dir_.path() + "/<U+FEFF>C: (line 1 of C:\\RUN.CFG: " +
             "\"<U+FEFF>C:\\BBS\", which begins with a UTF-8 byte order mark)"},
        {"missing configuration file",
         "",
         {"", "Error 53 at pgm-ctr: 1"},
         "areaflag: cannot open the configuration file " + dir_.File("ABSENT.CFG") +
             ": no such file (named \"C:\\ABSENT.CFG\")",
         [] { return true; },
         "C:\\ABSENT.CFG"},
        {"line 3",
         ConfigText({"C:\\BBS", "on", "13", "13"}),
         {"Invalid configuration file - Line 3!"},
         "areaflag: line 3 of C:\\RUN.CFG: \"13\" gives area 13, but " + data + " holds 12 areas"},
        {"line 4",
         ConfigText({"C:\\BBS", "on", "5", "013"}),
         {"Invalid configuration file - Line 4!"},
         "areaflag: line 4 of C:\\RUN.CFG: \"013\" gives area 13, but " + data + " holds 12 areas"},
        {"the last area below the first",
         ConfigText({"C:\\BBS", "on", "7", "five"}),
         {"The beginning file area can't be higher than the ending!"},
         "areaflag: line 3 of C:\\RUN.CFG: \"7\" gives area 7, but line 4: \"five\" gives "
         "area 0; " +
             data + " holds 12 areas"},
        {"a full disk in the loop",
         ConfigText({"C:\\BBS", "on", "1", "3"}),
         {"Backing up FAREA.DAT to FAREA.001", "", "", "Processing File Area # 1", "",
          "Error 61 at pgm-ctr: 65545"},
         "areaflag: cannot write area 1 of " + data + ": disk full",
         [&] {
             tmpfs = std::make_unique<MountedTmpfs>(mwork_, "256k");
             if (!tmpfs->mounted())
                 return false;
             // Twelve records that are all hole: the backup's copy of them fits.
             WriteFile(data, "");
             return ::truncate(data.c_str(), 12 * RecordBytes) == 0;
         },
         "C:\\RUN.CFG",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0) {
            std::cout << "skipped: " << c.what << ": mounting a small tmpfs needs root\n";
            continue;
        }
        for (const bool logged : {false, true}) {
            SCOPED_TRACE(logged ? "2>file" : "terminal");
            WriteData(RandomRecords(12));
            ASSERT_TRUE(c.prepare()) << "cannot make the fault";
            SessionOptions options = Options(c.config);
            options.argv[1] = c.name;
            options.workingDirectory = dir_.path();
            options.environment["COMSPEC"] = filling;
            options.columns = 250;  // wide enough for the words on one row
            const RunOutcome run = Run(logged ? Logged(options) : options);
            EXPECT_NE(run.exit.status, 0);
            if (logged) {
                // The plain lines, ended by the words.
                const std::string log = ReadWholeFile(Log()).value_or("");
                EXPECT_EQ(log.substr(log.rfind('\n', log.size() - 2) + 1), c.words + "\n");
                const std::string lines = log.substr(0, log.rfind('\n', log.size() - 2));
                EXPECT_EQ(lines.substr(lines.rfind('\n') + 1), c.report.back());
            } else {
                EXPECT_EQ(UsedRows(run), c.report);
                ASSERT_GT(run.rows.size(), c.report.size());
                EXPECT_EQ(run.rows[c.report.size()], c.words);
                // The shell's prompt comes on a fresh line below them.
                EXPECT_EQ(run.cursorColumn, 1);
                EXPECT_EQ(run.cursorRow, static_cast<int>(c.report.size()) + 2);
                EXPECT_TRUE(run.cursorVisible);
            }
            tmpfs.reset();
            ::rename(dir_.File("OLD").c_str(), mwork_.c_str());
            ::unlink(backupFile_.c_str());
        }
    }
}

// A run that completes says so below its last line, so that a log tells it from a run
// that was killed: the range, what changed and what was so already, and where the backup
// is; the shell's prompt comes on a fresh line below.
TEST_F(LastWordsTest, CompleteRunSaysHowItEnded) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        const std::string before = WithBit4(WithBit4(RandomRecords(12), 5, 7, !on), 6, 6, on);
        WriteData(before);
        SessionOptions options = Options(ConfigText({"C:\\BBS", on ? "on" : "off", "5", "7"}));
        options.columns = 250;  // wide enough for the words on one row
        const RunOutcome run = Run(options);
        EXPECT_EQ(run.exit.status, 0);
        EXPECT_EQ(LastWordsOf(run), CompletionLine(before, 5, 7, on));
        EXPECT_NE(LastWordsOf(run).find(on ? ", 2 changed, 1 was set already"
                                           : ", 2 changed, 1 was clear already"),
                  std::string::npos);
        EXPECT_EQ(run.cursorColumn, 1);
        EXPECT_EQ(run.cursorRow, 8);
    }
}

}  // namespace
}  // namespace areaflag::testing
