// The driver's decisions on their own: the range checks and the count a run keeps, the
// cleaning of the base path, the backup command, and when the program copies the backup
// itself rather than handing the command to the interpreter (on real files where the
// decision looks at them).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "areastore/area_file.h"
#include "driver/backup.h"
#include "driver/configuration.h"
#include "failure/failure.h"

namespace areaflag {
namespace {

namespace fs = std::filesystem;

const std::string Line3 = "Invalid configuration file - Line 3!";
const std::string Line4 = "Invalid configuration file - Line 4!";
const std::string Order = "The beginning file area can't be higher than the ending!";

// The message of the first check that fails, or nothing when all three pass.
std::optional<std::string> RangeMessage(std::int16_t first, std::int16_t last, std::int16_t count) {
    try {
        RunConfig config;
        config.FirstArea = first;
        config.LastArea = last;
        CheckRange(config, count, count, platform::File(), "/srv/bbs/BBS/MWORK/FAREA.DAT");
    } catch (const RunStop& stop) {
        EXPECT_TRUE(stop.IsMessage());
        return stop.message;
    }
    return std::nullopt;
}

TEST(RangeCheckTest, FirstFailingCheckGivesItsMessage) {
    struct Case {
        std::int16_t first, last, count;
        std::optional<std::string> message;
    };
    const Case cases[] = {
        {5, 7, 12, std::nullopt},
        {1, 1, 1, std::nullopt},
        {12, 12, 12, std::nullopt},       // the last whole record
        {1, 32767, 32767, std::nullopt},  // the largest area number
        {0, 7, 12, Line3},                // a line 3 that holds no number
        {-5, 7, 12, Line3},
        {13, 13, 12, Line3},  // past the end
        {1, 1, 0, Line3},     // an empty data file fails every range
        {5, 13, 12, Line4},
        {7, 5, 12, Order},
        {5, 0, 12, Order},   // a line 4 that holds no number
        {7, 13, 12, Line4},  // past the end and below the first: check 2 first
        {-32768, -32768, 0, Line3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RangeMessage(c.first, c.last, c.count), c.message)
            << c.first << " to " << c.last << " of " << c.count;
    }
}

TEST(RangeCheckTest, CountIsCappedAtTheLargestAreaNumber) {
    const std::pair<std::int32_t, std::int16_t> cases[] = {
        {0, 0},
        {1, 1},
        {32766, 32766},
        {32767, 32767},
        {32768, 32767},
        {65536, 32767},
        {std::numeric_limits<std::int32_t>::max(), 32767},
    };
    for (const auto& [counted, kept] : cases)
        EXPECT_EQ(AreaCountOf(counted), kept) << counted;
}

TEST(CleanBasePathTest, LineFeedsThenCarriageReturnsOffBothEnds) {
    const std::pair<Text, Text> cases[] = {
        {"C:\\BBS", "C:\\BBS"},
        {"C:\\BBS\n", "C:\\BBS"},
        {"\n\nC:\\BBS\r\r", "C:\\BBS"},
        {"\r\nC:\\BBS", "\nC:\\BBS"},  // a carriage return shields the line feed
        {"C:\\BBS\n\r", "C:\\BBS\n"},  // so does one at the end
        {"C:\\B\r\nB", "C:\\B\r\nB"},  // inside, both stay
        {" C:\\BBS\t", " C:\\BBS\t"},  // blanks and tabs are no line ends
        {"\n\r\n\r", "\n"},
        {"", ""},
    };
    for (const auto& [line, cleaned] : cases)
        EXPECT_EQ(CleanBasePath(line), cleaned) << line;
}

TEST(BackupCommandTest, SourceAndTargetInLowerCaseAfterCopy) {
    EXPECT_EQ(BackupCommand(MakeBoardFiles("C:\\BBS")),
              "COPY C:\\BBS\\mwork\\farea.dat C:\\BBS\\mwork\\farea.001");
    // 43 characters give a command of exactly 124.
    EXPECT_EQ(BackupCommand(MakeBoardFiles(Text(43, 'b'))).size(), 124u);

    const std::size_t longest = (MaxTextLength - 38) / 2;
    EXPECT_EQ(BackupCommand(MakeBoardFiles(Text(longest, 'b'))).size(), 38 + 2 * longest);
    try {
        BackupCommand(MakeBoardFiles(Text(longest + 1, 'b')));
        ADD_FAILURE() << "joined";
    } catch (const RunStop& failure) {
        EXPECT_EQ(ExitStatusFor(failure.number), 15);
        EXPECT_EQ(FailureLocation(failure.site), 6u);
    }
}

TEST(InterpreterLiteralTest, CharactersAnInterpreterWouldNotTakeLiterally) {
    for (const char c : Text(" \t,;=&|<>^()\"%!\x01\x1f\x7f", 18))
        EXPECT_TRUE(InterpreterWouldNotTakeLiterally("C:\\B" + Text(1, c) + "B")) << int(c);
    EXPECT_TRUE(InterpreterWouldNotTakeLiterally(Text("C:\\B\0B", 6)));
    for (const char* literal : {"C:\\BBS", "C:\\B-X", "C:\\B~X", "C:\\B\xE9X", ""})
        EXPECT_FALSE(InterpreterWouldNotTakeLiterally(literal)) << literal;
}

TEST(InterpreterLiteralTest, SlashIsNotTakenLiterallyByAnInterpreterThatReadsItAsASwitch) {
#ifdef _WIN32
    const bool slashIsASwitch = true;  // cmd.exe
#else
    const bool slashIsASwitch = false;  // areaflag-cmd and the shells
#endif
    for (const char* withSlash : {"C:/BBS", "C:\\BBS/NODE1", "/srv/bbs"})
        EXPECT_EQ(InterpreterWouldNotTakeLiterally(withSlash), slashIsASwitch) << withSlash;
}

// A board in a fresh directory of an exact length, so that the base path's length decides.
class OwnCopyTest : public ::testing::Test {
  protected:
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(top_, ignored);
    }

    // A base path of `length` characters (at least 30) holding MWORK/FAREA.DAT.
    Text Board(std::size_t length) {
        const std::string start =
            (fs::temp_directory_path() / ("oc" + std::to_string(std::random_device()() % 10000)))
                .string();
        top_ = start;
        // The system's own separator: on Windows a "/" would be a reason of its own.
        std::string base = start + (fs::path::preferred_separator == '\\' ? "\\" : "/");
        if (base.size() >= length) {
            ADD_FAILURE() << "the temporary directory " << start << " is too long for " << length;
            return base;
        }
        base += std::string(length - base.size(), 'b');
        fs::create_directories(fs::path(base) / "MWORK");
        std::ofstream(fs::path(base) / "MWORK" / "FAREA.DAT") << "records";
        return base;
    }

    OwnCopyReason ReasonFor(const Text& basePath) {
        const BoardFiles files = MakeBoardFiles(basePath);
        return OwnCopyReasonFor(BackupCommand(files), basePath, files);
    }

    fs::path top_;
};

TEST_F(OwnCopyTest, InterpreterCopiesWhenTheWholeCommandReachesTheDataFile) {
    EXPECT_EQ(ReasonFor(Board(43)), OwnCopyReason::None);
}

TEST_F(OwnCopyTest, CommandOverTheInterpretersLengthIsCopiedByTheProgram) {
    EXPECT_EQ(ReasonFor(Board(44)), OwnCopyReason::CommandTooLong);
}

TEST_F(OwnCopyTest, BasePathTheInterpreterWouldSplitIsCopiedByTheProgram) {
    const Text base = Board(40);
    const Text blank = base + " X";
    fs::create_directories(fs::path(blank) / "MWORK");
    std::ofstream(fs::path(blank) / "MWORK" / "FAREA.DAT") << "records";
    EXPECT_EQ(ReasonFor(blank), OwnCopyReason::NotTakenLiterally);
    // Too long as well: the length is the first reason.
    EXPECT_EQ(ReasonFor(base + " XYZ"), OwnCopyReason::CommandTooLong);
}

TEST_F(OwnCopyTest, SourceThatFindsAnotherFileIsCopiedByTheProgram) {
    const Text base = Board(40);
    // No data file at all: the command's source reaches nothing the loop would change.
    fs::remove(fs::path(base) / "MWORK" / "FAREA.DAT");
    EXPECT_EQ(ReasonFor(base), OwnCopyReason::SourceIsAnotherFile);
#ifdef _WIN32
    GTEST_SKIP() << "names that differ only in case are one file here";
#else
    // farea.dat beside FAREA.DAT: the command's lower-case source is the other file.
    std::ofstream(fs::path(base) / "MWORK" / "FAREA.DAT") << "records";
    std::ofstream(fs::path(base) / "MWORK" / "farea.dat") << "another file";
    EXPECT_EQ(ReasonFor(base), OwnCopyReason::SourceIsAnotherFile);
    fs::remove(fs::path(base) / "MWORK" / "farea.dat");
    EXPECT_EQ(ReasonFor(base), OwnCopyReason::None);
#endif
}

}  // namespace
}  // namespace areaflag
