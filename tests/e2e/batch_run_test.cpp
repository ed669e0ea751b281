// Whole runs of areaflag as a user meets them: the screen read through libvterm, the
// data file and its backup compared byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "e2e/board_fixture.h"

namespace areaflag::testing {
namespace {

using Rows = std::vector<std::string>;

// Adds nothing to BoardTest; it only gives these tests their own group. In the successful runs the
// random bytes in `before` are the reference twice over: the backup must equal them as they stand,
// and the data file must equal them with bit 4 changed in the chosen areas.
class BatchRunTest : public BoardTest {};

// Areas 5 to 7 of 12 leave untouched records on both sides. The whole file is compared with
// WithBit4's result, so a change to a neighbouring record or to another bit fails too.
TEST_F(BatchRunTest, TypicalRunSetsBit4OfTheRangeOnly) {
    const std::string before = RandomRecords(12);
    WriteData(before);
    const RunOutcome run = RunConfig(ConfigText({"C:\\BBS", "on", "5", "7"}));

    ASSERT_TRUE(run.exit.exited);
    EXPECT_EQ(run.exit.status, 0);
    // The interpreter printed on row 4; the progress lines write over it.
    EXPECT_EQ(UsedRows(run),
              (Rows{"Backing up FAREA.DAT to FAREA.001", "", "", "Processing File Area # 5",
                    "Processing File Area # 6", "Processing File Area # 7"}));
    // Below them, once the screen is given back, how the run ended.
    EXPECT_EQ(LastWordsOf(run), CompletionLine(before, 5, 7, true));
    EXPECT_EQ(run.cursorColumn, 1);
    EXPECT_TRUE(run.cursorVisible);
    EXPECT_EQ(Data(), WithBit4(before, 5, 7, true));
    // The backup must match the bytes from before the run, not the changed ones, which shows that
    // it was taken before the first record was written.
    EXPECT_EQ(Backup(), before);
}

// Runs one configuration twice, first directly and then through the AREAFLAG_NO_OPENAT2 program,
// and compares screen, cursor, data and backup. openat2 is a Linux system call that an older
// kernel or a sandbox may refuse.
TEST_F(BatchRunTest, WhereOpenat2IsRefusedTheRunIsTheSame) {
    // Thirty areas, so that the screen scrolls; the second run starts from the same file.
    const std::string before = RandomRecords(40, 11);
    const std::string config = ConfigText({"C:\\BBS", "on", "3", "32"});
    WriteData(before);
    const RunOutcome plain = RunConfig(config);
    // Kept now, because the next line puts the original records back over the first run's result.
    const std::string changed = Data();
    WriteData(before);
    // The first run's backup holds the same bytes the second one must make. Left in place, it
    // would let the last check pass even if the second run made no backup.
    ASSERT_EQ(::unlink(backupFile_.c_str()), 0);
    SessionOptions options = Options(config);
    // The wrapper goes in front, so areaflag and its configuration name become its arguments.
    options.argv.insert(options.argv.begin(), AREAFLAG_NO_OPENAT2);
    const RunOutcome refused = Run(options);

    ASSERT_TRUE(plain.exit.exited);
    EXPECT_EQ(plain.exit.status, 0);
    ASSERT_TRUE(refused.exit.exited);
    EXPECT_EQ(refused.exit.status, 0);
    // The same screen; the frames that drew it follow the terminal's pace, so their bytes
    // may differ from run to run.
    EXPECT_EQ(refused.rows, plain.rows);
    EXPECT_EQ(refused.cursorRow, plain.cursorRow);
    EXPECT_EQ(refused.cursorColumn, plain.cursorColumn);
    // The first run is checked against the computed result and the second against the first, so
    // two runs that were wrong in the same way would still fail.
    EXPECT_EQ(changed, WithBit4(before, 3, 32, true));
    EXPECT_EQ(Data(), changed);
    EXPECT_EQ(Backup(), before);
}

// The word is in upper case here, while the runs that set the bit write it in lower case; both
// must be accepted.
TEST_F(BatchRunTest, OffClearsBit4OfTheRangeOnly) {
    const std::string before = RandomRecords(12, 7);
    WriteData(before);
    const RunOutcome run = RunConfig(ConfigText({"C:\\BBS", "OFF", "5", "7"}));
    EXPECT_EQ(run.exit.status, 0);
    EXPECT_EQ(Data(), WithBit4(before, 5, 7, false));
    EXPECT_EQ(Backup(), before);
}

// Every way the configuration can be refused ends before the data file is touched.
TEST_F(BatchRunTest, RefusedConfigurationsLeaveTheDataFileAlone) {
    struct Case {
        const char* what;
        std::string config;  // file contents; the tail names RUN.CFG unless `tail` is set
        Rows rows;
        int status;
        // Rows that leave this out get nullptr and keep the usual command line. An empty string is
        // a different case: the program is started with no argument at all.
        const char* tail = nullptr;
    };
    // One byte more than the longest line accepted, so it is the length alone that brings Error
    // 15.
    const std::string longLine(16367, 'x');
    const std::string line3 = "Invalid configuration file - Line 3!";
    const std::string line4 = "Invalid configuration file - Line 4!";
    const std::string order = "The beginning file area can't be higher than the ending!";
    const Case cases[] = {
        {"no name", "", {"Invalid configuration file name!"}, 1, ""},
        {"only blanks", "", {"Invalid configuration file name!"}, 1, "   "},
        {"missing file", "", {"", "Error 53 at pgm-ctr: 1"}, 53, "C:\\ABSENT.CFG"},
        {"wildcard", "", {"", "Error 64 at pgm-ctr: 1"}, 64, "C:\\RUN*.CFG"},
        {"three lines", ConfigText({"C:\\BBS", "bad", "5"}), {"", "Error 62 at pgm-ctr: 5"}, 62},
        {"LF only", "C:\\BBS\non\n5\n7\n", {"", "Error 62 at pgm-ctr: 3"}, 62},
        {"CR LF LF",
         "C:\\BBS\r\n\non\r\n\n5\r\n\n7\r\n",
         {"Invalid configuration file - Line 2!"},
         1},
        {"Ctrl-Z",
         "C:\\BBS\r\non\r\n5\r\n\x1A"
         "7\r\n",
         {"", "Error 62 at pgm-ctr: 5"},
         62},
        {"line over 16,366 bytes",
         longLine + "\r\non\r\n5\r\n7\r\n",
         {"", "Error 15 at pgm-ctr: 2"},
         15},
        {"line 2 with a blank",
         ConfigText({"C:\\BBS", "on ", "5", "7"}),
         {"Invalid configuration file - Line 2!"},
         1},
        {"line 2 with a tab",
         ConfigText({"C:\\BBS", "\toff", "5", "7"}),
         {"Invalid configuration file - Line 2!"},
         1},
        {"line 3 letters", ConfigText({"C:\\BBS", "on", "five", "7"}), {line3}, 1},
        {"line 3 of 40000", ConfigText({"C:\\BBS", "on", "40000", "7"}), {line3}, 1},
        {"line 4 letters", ConfigText({"C:\\BBS", "on", "5", "seven"}), {order}, 1},
        {"line 4 of 40000", ConfigText({"C:\\BBS", "on", "5", "40000"}), {order}, 1},
        {"&H0FFFF is out of range", ConfigText({"C:\\BBS", "on", "&H0FFFF", "7"}), {line3}, 1},
        {"&HFFFF is -1", ConfigText({"C:\\BBS", "on", "5", "&HFFFF"}), {order}, 1},
        {"first area 0", ConfigText({"C:\\BBS", "on", "0", "7"}), {line3}, 1},
        {"first area beyond the count", ConfigText({"C:\\BBS", "on", "13", "13"}), {line3}, 1},
        {"last area beyond the count", ConfigText({"C:\\BBS", "on", "5", "13"}), {line4}, 1},
        {"beyond and below together", ConfigText({"C:\\BBS", "on", "7", "13"}), {line4}, 1},
        {"last below first", ConfigText({"C:\\BBS", "on", "7", "5"}), {order}, 1},
    };
    const std::string before = RandomRecords(12);
    // Written once for all cases: each must leave the file as it was, so the next starts from the
    // same 12 records.
    WriteData(before);
    for (const Case& c : cases) {
        SessionOptions options = Options(c.config);
        if (c.tail != nullptr) {
            options.argv = {AREAFLAG_BIN};
            if (*c.tail != '\0')
                options.argv.push_back(c.tail);
        }
        const RunOutcome run = Run(options);
        EXPECT_TRUE(run.exit.exited) << c.what;
        EXPECT_EQ(run.exit.status, c.status) << c.what;
        EXPECT_EQ(UsedRows(run), c.rows) << c.what;
        EXPECT_EQ(Data(), before) << c.what;
        // Nothing removes a backup between cases, so none may appear in any of them.
        EXPECT_FALSE(Backup().has_value()) << c.what;
    }
}

TEST_F(BatchRunTest, AreaNumbersRoundHalvesToEvenAndStopAtTheFirstNonDigit) {
    const std::string before = RandomRecords(12);
    WriteData(before);
    // 2.5 and 3.5 are areas 2 and 4; "7 8" is 7 and " &HC" is 12.
    EXPECT_EQ(RunConfig(ConfigText({"C:\\BBS", "on", "2.5", "3.5"})).exit.status, 0);
    // Both ends are needed to tell the rounding apart: always rounding halves up would give areas
    // 3 to 4, and cutting the fraction off would give 2 to 3.
    EXPECT_EQ(Data(), WithBit4(before, 2, 4, true));
    // Starts afresh, or the bits set in areas 2 to 4 would spoil the next comparison.
    WriteData(before);
    EXPECT_EQ(RunConfig(ConfigText({"C:\\BBS", "on", "7 8", " &HC"})).exit.status, 0);
    EXPECT_EQ(Data(), WithBit4(before, 7, 12, true));
}

TEST_F(BatchRunTest, CommandTailNamesOneFileWithBlanksInside) {
    // The trailing blank is part of the file's name. The tail must lose its leading blanks, have
    // its two arguments joined by one blank, and keep the blank at its end to match it.
    WriteFile(dir_.File("MY RUN.CFG "), ConfigText({"C:\\BBS", "on", "1", "1"}));
    const std::string before = RandomRecords(3);
    WriteData(before);
    // The empty text is not the configuration under test, since the command line is replaced below
    // to name the other file.
    SessionOptions options = Options("");
    options.argv = {AREAFLAG_BIN, "  C:\\MY", "RUN.CFG "};
    EXPECT_EQ(Run(options).exit.status, 0);
    EXPECT_EQ(Data(), WithBit4(before, 1, 1, true));
}

TEST_F(BatchRunTest, RangeEdges) {
    struct Case {
        const char* what;
        std::string first, last;
        // The same areas as `first` and `last`, as numbers for WithBit4 and for the count of rows.
        int from, to;
    };
    const Case cases[] = {
        {"one area", "6", "6", 6, 6},
        {"up to the last whole record", "10", "12", 10, 12},
        {"the whole file", "1", "12", 1, 12},
    };
    for (const Case& c : cases) {
        // An incomplete record at the end is never counted, read or written.
        const std::string before = RandomRecords(12) + std::string(100, '\x5A');
        WriteData(before);
        const RunOutcome run = RunConfig(ConfigText({"C:\\BBS", "on", c.first, c.last}));
        EXPECT_EQ(run.exit.status, 0) << c.what;
        EXPECT_EQ(Data(), WithBit4(before, c.from, c.to, true)) << c.what;
        // Three rows come before the progress lines: the backup message and two empty ones. Areas
        // 10 to 12 thus give 3 + 3 = 6 rows, and the whole file 3 + 12 = 15.
        EXPECT_EQ(UsedRows(run).size(), 3u + static_cast<std::size_t>(c.to - c.from + 1)) << c.what;
    }
    // Four bytes after the twelfth record do not make a thirteenth area, so 13 is refused as
    // beyond the count.
    WriteData(RandomRecords(12) + "tail");
    EXPECT_EQ(UsedRows(RunConfig(ConfigText({"C:\\BBS", "on", "12", "13"}))),
              (Rows{"Invalid configuration file - Line 4!"}));
}

TEST_F(BatchRunTest, EmptyOrMissingDataFileHasNoAreas) {
    WriteData("");
    RunOutcome run = RunConfig(ConfigText({"C:\\BBS", "on", "1", "1"}));
    EXPECT_EQ(UsedRows(run), (Rows{"Invalid configuration file - Line 3!"}));
    EXPECT_EQ(run.exit.status, 1);

    ::unlink(dataFile_.c_str());
    run = RunConfig(ConfigText({"C:\\BBS", "on", "1", "1"}));
    EXPECT_EQ(UsedRows(run), (Rows{"Invalid configuration file - Line 3!"}));
    // ReadWholeFile gives no value for a missing file, so equality with an empty string shows that
    // the file exists and is empty.
    EXPECT_EQ(ReadWholeFile(dataFile_), std::string());  // created empty, and it stays
    EXPECT_FALSE(Backup().has_value());
}

TEST_F(BatchRunTest, MissingMworkIsPathNotFound) {
    const RunOutcome run = RunConfig(ConfigText({"C:\\NOBOARD", "on", "1", "1"}));
    EXPECT_EQ(run.exit.status, 76);
    // Stops here on a wrong count, because the next line indexes the second row.
    ASSERT_EQ(UsedRows(run).size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // leaves the rest of the number open.
    EXPECT_EQ(UsedRows(run)[1].rfind("Error 76 at pgm-ctr: 6553", 0), 0u) << UsedRows(run)[1];
}

TEST_F(BatchRunTest, NamesAreFoundWhateverTheirCase) {
    // The board's tools wrote everything in lower case.
    ::rename(mwork_.c_str(), (board_ + "/mwork").c_str());
    // After the rename mwork_ no longer names the directory, so this test builds its own paths.
    const std::string lower = board_ + "/mwork/farea.dat";
    const std::string before = RandomRecords(12);
    WriteFile(lower, before);
    WriteFile(board_ + "/mwork/FAREA.001", "an old backup");
    const RunOutcome run = RunConfig(ConfigText({"c:\\bbs", "on", "5", "7"}));
    EXPECT_EQ(run.exit.status, 0);
    EXPECT_EQ(ReadWholeFile(lower), WithBit4(before, 5, 7, true));
    // The old backup is replaced under its own name, not joined by a second file.
    EXPECT_EQ(ReadWholeFile(board_ + "/mwork/FAREA.001"), before);
    EXPECT_FALSE(ReadWholeFile(board_ + "/mwork/farea.001").has_value());
}

TEST_F(BatchRunTest, NewBackupGetsTheUpperCaseNameAndAnOldOneKeepsItsOwn) {
    // The command names mwork\farea.001; a file made for it is named as DOS would name it,
    // and so is the run's record beside it.
    struct Case {
        const char* what;
        const char* oldBackup;  // nullptr: none yet
        // Everything in MWORK after the run, in byte order: the dot sorts before letters and upper
        // case before lower, so FAREA.DAT comes before farea.001.
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"no backup yet", nullptr, {".FAREA.RUN", "FAREA.001", "FAREA.DAT"}},
        {"an old backup in lower case", "farea.001", {".FAREA.RUN", "FAREA.DAT", "farea.001"}},
        {"an old backup in mixed case", "Farea.001", {".FAREA.RUN", "FAREA.DAT", "Farea.001"}},
    };
    for (const Case& c : cases) {
        // Empties the directory, or the backup of the case before would be found as the old one
        // and its name kept.
        for (const auto& entry : std::filesystem::directory_iterator(mwork_))
            std::filesystem::remove(entry.path());
        const std::string before = RandomRecords(12);
        WriteData(before);
        if (c.oldBackup != nullptr)
            WriteFile(mwork_ + "/" + c.oldBackup, "an old backup");
        EXPECT_EQ(RunConfig(ConfigText({"C:\\BBS", "on", "5", "7"})).exit.status, 0) << c.what;
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(mwork_))
            names.push_back(entry.path().filename().string());
        // A directory iterator promises no order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names) << c.what;
        EXPECT_EQ(ReadWholeFile(mwork_ + "/" + (c.oldBackup ? c.oldBackup : "FAREA.001")), before)
            << c.what;
    }
}

TEST_F(BatchRunTest, StandardOutputHoldsOnlyTheInterpretersOutput) {
    const std::string before = RandomRecords(12);
    WriteData(before);
    SessionOptions options = Options(ConfigText({"C:\\BBS", "on", "5", "7"}));
    // Sends standard output to a file while the screen is still read from the terminal, so the two
    // can be checked apart.
    options.stdoutPath = dir_.File("stdout.txt");
    const RunOutcome run = Run(options);
    EXPECT_EQ(run.exit.status, 0);
    // Compared whole, so a single byte of the program's own messages in this file would fail the
    // test.
    EXPECT_EQ(ReadWholeFile(dir_.File("stdout.txt")), "        1 file(s) copied\n");
    EXPECT_EQ(UsedRows(run).back(), "Processing File Area # 7");
}

}  // namespace
}  // namespace areaflag::testing
