// The data file changed under a running loop by another process: shortened, replaced by
// rename, made a link to another board's file, deleted. The loop changes only the file it
// backed up, only records that lie wholly inside it, and stops at the first area it cannot
// do so, before anything of that area is written.
//
// The run is held at a known place for the change: once the loop's first frame is on the
// screen, the test stops the terminal's output (XOFF), so that the program sleeps in its
// next frame, which is written after an area's progress line and before that area's open;
// it makes the change there and lets the output go on (XON).
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "e2e/board_fixture.h"
#include "e2e/fault_support.h"

namespace areaflag::testing {
namespace {

constexpr int AreaTotal = 8000;
constexpr int OtherBoardAreas = 100;

class FaultDataFileSwapTest : public BoardTest {
  protected:
    struct Outcome {
        ExitResult exit;
        std::vector<std::string> rows;
        int failedArea = 0;  // the last progress line: the area the run stopped at
    };

    // Runs areas 1 to AreaTotal, makes `change` at a frame after the loop's first, and runs
    // on to the end.
    Outcome RunWithChange(const std::function<void()>& change) {
        TerminalSession session(
            Options(ConfigText({"C:\\BBS", "on", "1", std::to_string(AreaTotal)})));
        Outcome outcome;
        if (!session.Start())
            return outcome;
        EXPECT_TRUE(HoldInTheLoop(session, dataFile_)) << "the run was not held";
        change();
        session.SendInput("\x11");
        outcome.exit = session.Wait();
        RunOutcome screen;
        screen.rows = session.Rows();
        outcome.rows = UsedRows(screen);
        outcome.failedArea = LastProgressArea(session.Rows());
        return outcome;
    }

    // The run stopped with `report`, at an area after the first that it did not touch, and
    // `kept` (the file that was backed up) holds bit 4 in the areas before it and nothing
    // else changed.
    void ExpectStopped(const Outcome& run, const std::string& report, const std::string& kept,
                       const std::string& before) {
        EXPECT_TRUE(run.exit.exited) << "ended by signal " << run.exit.signal;
        EXPECT_EQ(run.exit.status, std::stoi(report.substr(6)));
        ASSERT_FALSE(run.rows.empty());
        EXPECT_EQ(run.rows.back(), report);
        EXPECT_GT(run.failedArea, 1);
        EXPECT_LT(run.failedArea, AreaTotal);
        EXPECT_TRUE(HoldsBytes(ReadWholeFile(kept), WithBit4(before, 1, run.failedArea - 1, true)));
    }
};

TEST_F(FaultDataFileSwapTest, ShortenedFileEndsTheRunWithoutMakingUpRecords) {
    const std::string before = RandomRecords(AreaTotal, 91);
    WriteData(before);
    const Outcome run = RunWithChange(
        [&] { ASSERT_EQ(::truncate(dataFile_.c_str(), OtherBoardAreas * RecordBytes), 0); });
    // Input past end, at the read of the area shown last, the first past the new end or a
    // later one.
    EXPECT_EQ(run.exit.status, 62);
    ASSERT_FALSE(run.rows.empty());
    EXPECT_EQ(run.rows.back(), "Error 62 at pgm-ctr: 65543");
    EXPECT_GT(run.failedArea, OtherBoardAreas);
    const std::string shortened =
        WithBit4(before, 1, OtherBoardAreas, true).substr(0, OtherBoardAreas * RecordBytes);
    EXPECT_TRUE(HoldsBytes(ReadWholeFile(dataFile_), shortened));
}

TEST_F(FaultDataFileSwapTest, ReplacedFileIsNotWrittenAndTheRunStopsAtTheOpen) {
    struct Case {
        const char* what;
        // Puts another file under FAREA.DAT; returns the path of what now stands there and
        // the bytes it must keep.
        std::function<std::pair<std::string, std::string>()> replace;
    };
    const std::string otherMwork = dir_.File("OTHER") + "/MWORK";
    const std::string otherBoard = RandomRecords(OtherBoardAreas, 93);
    const Case cases[] = {
        {"a copy renamed over it",
         [&] {
             const std::string copy = Data();
             WriteFile(mwork_ + "/.new", copy);
             EXPECT_EQ(::rename((mwork_ + "/.new").c_str(), dataFile_.c_str()), 0);
             return std::make_pair(dataFile_, copy);
         }},
        // Root's (or the runner's own) link is followed: the file behind it is another one.
        {"a link to another board's file",
         [&] {
             EXPECT_EQ(::symlink((otherMwork + "/FAREA.DAT").c_str(), (mwork_ + "/.lnk").c_str()),
                       0);
             EXPECT_EQ(::rename((mwork_ + "/.lnk").c_str(), dataFile_.c_str()), 0);
             return std::make_pair(otherMwork + "/FAREA.DAT", otherBoard);
         }},
    };
    ::mkdir(dir_.File("OTHER").c_str(), 0755);
    ::mkdir(otherMwork.c_str(), 0755);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = RandomRecords(AreaTotal, 95);
        WriteData(before);
        WriteFile(otherMwork + "/FAREA.DAT", otherBoard);
        // The file that is backed up stays reachable under a second name.
        const std::string kept = mwork_ + "/KEPT";
        ::unlink(kept.c_str());
        ASSERT_EQ(::link(dataFile_.c_str(), kept.c_str()), 0);
        std::pair<std::string, std::string> standing;
        const Outcome run = RunWithChange([&] { standing = c.replace(); });
        ExpectStopped(run, "Error 70 at pgm-ctr: 65539", kept, before);
        EXPECT_TRUE(HoldsBytes(ReadWholeFile(standing.first), standing.second));
        ::unlink(dataFile_.c_str());
    }
}

TEST_F(FaultDataFileSwapTest, DeletedFileIsNotMadeAgain) {
    const std::string before = RandomRecords(AreaTotal, 97);
    WriteData(before);
    const std::string kept = mwork_ + "/KEPT";
    ASSERT_EQ(::link(dataFile_.c_str(), kept.c_str()), 0);
    const Outcome run = RunWithChange([&] { ASSERT_EQ(::unlink(dataFile_.c_str()), 0); });
    ExpectStopped(run, "Error 53 at pgm-ctr: 65539", kept, before);
    EXPECT_FALSE(ReadWholeFile(dataFile_).has_value()) << "a new FAREA.DAT was made";
}

}  // namespace
}  // namespace areaflag::testing

namespace areaflag::testing {
namespace {

// Where the system refuses the one-call open, the loop opens each area from MWORK as it
// held it: with that MWORK renamed, a full board put in its place and the old file cut
// short, the run stops at the first area the old file lacks, and its words name the file
// it read, where it stands now, not the untouched new one under the old name.
TEST_F(FaultDataFileSwapTest, WordsNameTheFileThatWasReadWhereItStandsNow) {
    const std::string before = RandomRecords(AreaTotal, 92);
    WriteData(before);
    SessionOptions options = Options(ConfigText({"C:\\BBS", "on", "1", std::to_string(AreaTotal)}));
    options.argv.insert(options.argv.begin(), AREAFLAG_NO_OPENAT2);
    options.columns = 250;
    TerminalSession session(std::move(options));
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(HoldInTheLoop(session, dataFile_)) << "the run was not held";
    const std::string moved = board_ + "/OLD";
    ASSERT_EQ(::rename(mwork_.c_str(), moved.c_str()), 0);
    ASSERT_EQ(::mkdir(mwork_.c_str(), 0755), 0);
    WriteData(before);
    ASSERT_EQ(::truncate((moved + "/FAREA.DAT").c_str(), OtherBoardAreas * RecordBytes), 0);
    session.SendInput("\x11");
    const ExitResult exit = session.Wait();
    EXPECT_EQ(exit.status, 62);
    RunOutcome screen;
    screen.rows = session.Rows();
    const std::string words = LastWordsOf(screen);
    EXPECT_EQ(words.rfind("areaflag: cannot read area ", 0), 0u) << words;
    EXPECT_NE(words.find(" of " + moved + "/FAREA.DAT: the file ends before it"), std::string::npos)
        << words;
    EXPECT_EQ(Data(), before);  // the new file under the old name is untouched
}

}  // namespace
}  // namespace areaflag::testing
