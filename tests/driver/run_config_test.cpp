/*
 * Feeds configuration files, byte for byte, to ReadRunConfig and checks either the values it
 * returns or the way it refuses. The fixture writes the bytes into the test's directory and hands
 * the path over as the tail. Accepted files go through Read and are compared field by field.
 * Refused ones go through EndOf, which catches the RunStop, has ShowRunStop put it on the
 * fixture's console and returns status, failure number and location. Row reads the screen text
 * back, so a test that looks at it repeatedly must blank console_ in between.
 */
#include "driver/configuration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "console/console.h"
#include "console/run_end.h"

namespace areaflag {
namespace {

namespace fs = std::filesystem;

// Each test works in a fresh directory of its own and starts with a blank console model.
class RunConfigTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("areaflag-config-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The directory name can recur in a later run, so whatever an interrupted run left under
        // it goes first.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        console_ = MakeConsole(80, 25);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& bytes) {
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the path is returned. Binary mode keeps CR, LF and Ctrl-Z as given on Windows too, and
        // an existing file of that name is replaced.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return (dir_ / name).string();
    }

    // Reads the configuration, or reports how the run ended.
    RunConfig Read(const std::string& tail) { return ReadRunConfig(tail); }

    // How a run that reads this configuration ends: what the run's handler shows on the
    // console and the exit status it gives.
    struct Ended {
        // Stays -1 when nothing was thrown, so a wrongly accepted file also fails the status
        // checks of the caller.
        int exitStatus = -1;
        int failureNumber = 0;  // 0 when the run ended with a check message
        std::uint32_t failureLocation = 0;
    };
    Ended EndOf(const std::string& tail) {
        Ended ended;
        try {
            ReadRunConfig(tail);
            ADD_FAILURE() << "the configuration was accepted";
        } catch (const RunStop& stop) {
            ended.exitStatus = ShowRunStop(console_, stop);
            // A check message carries no failure number to compare, so number and location keep
            // their zeros.
            if (!stop.IsMessage()) {
                ended.failureNumber = ExitStatusFor(stop.number);
                ended.failureLocation = FailureLocation(stop.site);
            }
        }
        return ended;
    }

    std::string Row(int row) const {
        const Console& con = console_;
        std::string text;
        for (int c = 0; c < con.columns; ++c) {
            // CellAt counts columns from 1, the loop from 0.
            text += static_cast<char>(CellAt(con, c + 1, row).byte);
        }
        // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
        // empty string.
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    fs::path dir_;
    Console console_ = MakeConsole(80, 25);
};

TEST_F(RunConfigTest, ReadsTheFourLinesOfATypicalFile) {
    const RunConfig config = Read(Write("RUN.CFG", "C:\\BBS\r\non\r\n5\r\n7\r\n"));
    EXPECT_EQ(config.BasePath, "C:\\BBS");
    EXPECT_EQ(config.SwitchWord, "on");
    EXPECT_EQ(config.SwitchOn, 1);
    EXPECT_EQ(config.FirstArea, 5);
    EXPECT_EQ(config.LastArea, 7);
}

TEST_F(RunConfigTest, NameComesFromTheTailWithoutLeadingBlanksOnly) {
    Write("run.cfg", "A\r\nOFF\r\n1\r\n2\r\n");
    const std::string base = (dir_ / "run.cfg").string();
    EXPECT_EQ(Read("  " + base).BasePath, "A");
#ifndef _WIN32
    // Windows drops trailing blanks from file names itself; elsewhere the blank is kept.
    Write("run.cfg ", "B\r\nON\r\n3\r\n4\r\n");
    // Two files now differ only in the trailing blank; getting "B" rather than "A" proves which
    // one was opened.
    const RunConfig trailing = Read(base + " ");
    EXPECT_EQ(trailing.BasePath, "B");
    EXPECT_EQ(trailing.SwitchOn, 1);
#endif
}

TEST_F(RunConfigTest, MissingNameIsTheProgramsOwnMessage) {
    for (const std::string tail : {"", "   "}) {
        console_ = MakeConsole(80, 25);
        const Ended end = EndOf(tail);
        EXPECT_EQ(end.exitStatus, ExitCheckMessage);
        EXPECT_EQ(end.failureNumber, 0);
        EXPECT_EQ(Row(1), "Invalid configuration file name!");
        EXPECT_EQ(console_.cursorRow, 2);
    }
}

TEST_F(RunConfigTest, FileProblemsEndWithTheirFailureNumbers) {
    struct Case {
        std::string name;
        int failure;
    };
    // 53 is a missing file in an existing directory, 76 a missing directory, and 64 a name with a
    // wildcard, which is refused rather than matched against files.
    const Case cases[] = {
        {(dir_ / "absent.cfg").string(), 53},
        {(dir_ / "no-such-dir" / "run.cfg").string(), 76},
        {(dir_ / "*.cfg").string(), 64},
        {(dir_ / "run?.cfg").string(), 64},
    };
    for (const Case& c : cases) {
        const Ended end = EndOf(c.name);
        EXPECT_EQ(end.failureNumber, c.failure) << c.name;
        EXPECT_EQ(end.exitStatus, c.failure) << c.name;
        EXPECT_EQ(end.failureLocation, 1u) << c.name;  // the configuration file's open
    }
}

TEST_F(RunConfigTest, LineEndsAndEndsOfFile) {
    struct Case {
        const char* what;
        std::string bytes;
        int failure;  // 0: accepted
        int lineTwoMessage;
    };
    const Case cases[] = {
        {"CR only", "C:\\BBS\ron\r5\r7", 0, 0},
        {"no line end after line 4", "C:\\BBS\r\non\r\n5\r\n7", 0, 0},
        {"three lines", "C:\\BBS\r\nbad\r\n5\r\n", 62, 0},
        {"LF only", "C:\\BBS\non\n5\n7\n", 62, 0},
        {"Ctrl-Z after the third line end",
         "C:\\BBS\r\non\r\n5\r\n\x1A"
         "7\r\n",
         62, 0},
        {"empty file", "", 62, 0},
        {"CR LF LF", "C:\\BBS\r\n\non\r\n\n5\r\n\n7\r\n", 0, 1},
    };
    for (const Case& c : cases) {
        console_ = MakeConsole(80, 25);
        const std::string path = Write("lines.cfg", c.bytes);
        if (c.failure == 0 && c.lineTwoMessage == 0) {
            const RunConfig config = Read(path);
            EXPECT_EQ(config.BasePath, "C:\\BBS") << c.what;
            EXPECT_EQ(config.FirstArea, 5) << c.what;
            EXPECT_EQ(config.LastArea, 7) << c.what;
            continue;
        }
        const Ended end = EndOf(path);
        if (c.failure != 0) {
            EXPECT_EQ(end.failureNumber, c.failure) << c.what;
        } else {
            EXPECT_EQ(end.exitStatus, ExitCheckMessage) << c.what;
            EXPECT_EQ(Row(1), "Invalid configuration file - Line 2!") << c.what;
        }
    }
}

TEST_F(RunConfigTest, CtrlZEndsTheLineAndTheFile) {
    const RunConfig config = Read(Write("z.cfg", "C:\\BBS\r\non\r\n5\r\n7\x1Atrailing junk\r\n"));
    EXPECT_EQ(config.LastArea, 7);
    // Line 4 would be read from behind the Ctrl-Z if it were consumed.
    const Ended end = EndOf(Write("z3.cfg", "C:\\BBS\r\non\r\n5\x1A\r\n7\r\n"));
    EXPECT_EQ(end.failureNumber, 62);
    EXPECT_EQ(end.failureLocation, 5u);  // the read of line 4
}

TEST_F(RunConfigTest, LinesAfterTheFourthAreNeverLookedAt) {
    std::string junk = "C:\\BBS\r\nOFF\r\n1\r\n2\r\n";
    for (int b = 0; b < 256; ++b)
        junk += static_cast<char>(b);
    junk += std::string(20000, 'x');  // longer than a line may be
    const RunConfig config = Read(Write("junk.cfg", junk));
    EXPECT_EQ(config.SwitchOn, 0);
    EXPECT_EQ(config.LastArea, 2);
}

TEST_F(RunConfigTest, LineLengthLimit) {
    const std::string longest(MaxTextLength, 'p');
    EXPECT_EQ(Read(Write("max.cfg", longest + "\r\nON\r\n1\r\n1\r\n")).BasePath, longest);
    // One character over the limit is a failure, not a silently shortened path.
    const Ended end = EndOf(Write("over.cfg", longest + "p\r\nON\r\n1\r\n1\r\n"));
    EXPECT_EQ(end.failureNumber, 15);
    EXPECT_EQ(end.failureLocation, 2u);  // the read of line 1
}

TEST_F(RunConfigTest, LineFeedAfterCarriageReturnInTheNextBlockBelongsToTheLineEnd) {
    // Line 1 fills the first 4096-byte block up to and including its CR.
    const std::string line1(4095, 'b');
    const RunConfig config = Read(Write("block.cfg", line1 + "\r\nON\r\n1\r\n1\r\n"));
    EXPECT_EQ(config.BasePath, line1);
    EXPECT_EQ(config.SwitchWord, "ON");
}

TEST_F(RunConfigTest, LineTwoMustBeOnOrOffInAnyCase) {
    struct Case {
        std::string line;
        int switchOn;  // -1: the line-2 message
    };
    // Only letter case is forgiven. Blanks and tabs are not trimmed, and neither a shortened nor a
    // lengthened word such as "of" or "ONN" matches.
    const Case cases[] = {{"on", 1},  {"On", 1},   {"oN", 1},   {"ON", 1},   {"off", 0},
                          {"oFf", 0}, {"OFF", 0},  {" ON", -1}, {"ON ", -1}, {"ON\t", -1},
                          {"", -1},   {"O N", -1}, {"ONN", -1}, {"of", -1}};
    for (const Case& c : cases) {
        console_ = MakeConsole(80, 25);
        const std::string path = Write("two.cfg", "X\r\n" + c.line + "\r\n1\r\n1\r\n");
        if (c.switchOn >= 0) {
            EXPECT_EQ(Read(path).SwitchOn, c.switchOn) << c.line;
        } else {
            const Ended end = EndOf(path);
            EXPECT_EQ(end.exitStatus, ExitCheckMessage) << c.line;
            EXPECT_EQ(Row(1), "Invalid configuration file - Line 2!") << c.line;
        }
    }
}

TEST_F(RunConfigTest, AreaLinesConvertWithoutChecks) {
    struct Case {
        std::string line3, line4;
        int first, last;
    };
    // Numbers outside 16 bits give 0 instead of being clamped: 40000, and 1E5, which is 100000.
    // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Text after the number is
    // dropped, as in "7 8" giving 7. &HFFFF is read as a signed 16-bit value, -1, while the five
    // digits of &H0FFFF give 0.
    const Case cases[] = {
        {"letters", "abc", 0, 0},           {"40000", "-40000", 0, 0},  {"2.5", "3.5", 2, 4},
        {"7 8", " 12abc", 7, 12},           {"&H10", "&HFFFF", 16, -1}, {"&H0FFFF", "1E5", 0, 0},
        {"32767", "-32768", 32767, -32768},
    };
    for (const Case& c : cases) {
        const RunConfig config =
            Read(Write("num.cfg", "X\r\nON\r\n" + c.line3 + "\r\n" + c.line4 + "\r\n"));
        EXPECT_EQ(config.FirstArea, c.first) << c.line3;
        EXPECT_EQ(config.LastArea, c.last) << c.line4;
    }
}

}  // namespace
}  // namespace areaflag
