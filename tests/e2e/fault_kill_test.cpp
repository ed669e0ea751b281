// A long run killed (SIGKILL to areaflag and its interpreter) at moments spread over the
// backup copy and the area loop, again and again: no record is ever torn or half changed,
// and FAREA.001 is always either the old backup or a complete new one.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

#include <gtest/gtest.h>

#include "e2e/board_fixture.h"
#include "e2e/fault_support.h"

namespace areaflag::testing {
namespace {

constexpr int AreaTotal = 3000;
constexpr int First = 101;
constexpr int Last = 2900;
constexpr int Trials = 24;
// Fixed, so that a failing trial can be run again exactly.
constexpr std::uint32_t MomentSeed = 20261222;

class FaultKillTest : public BoardTest {
  protected:
    // Waits until the copy's temporary file holds `bytes` or more, or the copy is already
    // over (FAREA.001 is no longer the file it was). Polls the directory, and the unnamed
    // files that the run `pid` and its interpreter hold open there: the copy prints
    // nothing while it runs. False after a minute without either.
    bool WaitForCopyProgress(std::uintmax_t bytes, ino_t oldBackup, pid_t pid) const {
        return WaitForCopiedBytes(pid, mwork_, bytes, [&] {
            struct stat backup {};
            return ::stat(backupFile_.c_str(), &backup) == 0 && backup.st_ino != oldBackup;
        });
    }

    // Whether the loop has written `area` or an area after it: the first record from `area`
    // on whose bit 4 the run changes holds it changed. Read from the data file itself, as
    // the screen shows the loop a few times a second at most.
    bool Reached(int area, bool on, const std::string& before) const {
        for (; area <= Last; ++area) {
            const auto at = static_cast<std::size_t>(area - 1) * RecordBytes + FlagsAt;
            if (((before[at] & Bit4) != 0) != on)
                break;
        }
        if (area > Last)
            return true;
        return RecordBit4(dataFile_, area) == on;
    }
};

// Spins for a moment; the run goes on meanwhile. This chooses when the kill lands, it does
// not wait for anything.
void BusyFor(std::chrono::microseconds span) {
    const auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until) {
    }
}

TEST_F(FaultKillTest, KilledAtAnyMomentLeavesWholeRecordsAndAnOldOrCompleteBackup) {
    const std::string before = RandomRecords(AreaTotal, 4711) + std::string(100, '\x5A');
    const std::string oldBackup = RandomRecords(8, 99);
    std::mt19937 random(MomentSeed);
    int killedInCopy = 0;
    int killedInLoop = 0;
    bool temporaryLeft = false;
    int keptLeft = 0;
    const std::string keptName = mwork_ + "/.FAREA.KEPT";

    for (int trial = 0; trial < Trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial) + " of seed " + std::to_string(MomentSeed));
        WriteData(before);
        for (const std::string& temporary : CopyTemporaries(mwork_))
            ::unlink(temporary.c_str());
        ::unlink(backupFile_.c_str());
        ::unlink((mwork_ + "/.FAREA.RUN").c_str());
        WriteFile(backupFile_, oldBackup);
        struct stat oldInfo {};
        ASSERT_EQ(::stat(backupFile_.c_str(), &oldInfo), 0);

        const bool on = trial % 2 == 0;
        // One moment in four lies in the copy, at a random amount copied; the others at a
        // random area of the loop, a random few microseconds after its record was written.
        const bool inCopy = random() % 4 == 0;
        const auto copied = static_cast<std::uintmax_t>(random() % (before.size() + 1));
        const int area = First + static_cast<int>(random() % (Last - First + 1));
        const std::chrono::microseconds delay(random() % 300);

        TerminalSession session(Options(ConfigText(
            {"C:\\BBS", on ? "on" : "off", std::to_string(First), std::to_string(Last)})));
        ASSERT_TRUE(session.Start());
        if (inCopy) {
            ASSERT_TRUE(session.WaitForText("Backing up FAREA.DAT to FAREA.001"));
            ASSERT_TRUE(WaitForCopyProgress(copied, oldInfo.st_ino, session.Pid()))
                << "the copy never began";
        } else {
            ASSERT_TRUE(WaitForRun(session.Pid(), [&] { return Reached(area, on, before); }))
                << "the loop never reached area " << area;
            BusyFor(delay);
        }
        const bool wasRunning = ::kill(-session.Pid(), SIGKILL) == 0;
        const ExitResult exit = session.Wait();
        const std::vector<std::string> rows = session.Rows();
        const std::vector<int> areas = ProgressAreas(rows);
        const bool killed = wasRunning && exit.signal == SIGKILL;
        if (!killed) {
            // The run was over before the kill came: it must have ended well.
            EXPECT_TRUE(exit.exited && exit.status == 0) << session.ScreenText();
        }

        // Whatever the moment: outside the range nothing, inside it at most bit 4.
        const std::string data = Data();
        EXPECT_EQ(BreachOfBit4Rule(data, before, First, Last), "");

        // The loop goes in ascending order and each area's progress line is in the model
        // before its open; the screen shows a frame of the model, a few a second, so it may
        // lag the loop by many areas or show none of it yet. So every area before the last
        // line's is done, the areas done are one block from the first (a done area after
        // the one shown is the frame's lag), and none after that block was touched. The
        // last line may be cut short, so its number comes from the line above it.
        const int current = areas.size() >= 2 ? areas[areas.size() - 2] + 1 : First;
        int lastTouched = First - 1;
        for (int area = Last; area >= First; --area) {
            const auto at = static_cast<std::size_t>(area - 1) * RecordBytes;
            if (data.compare(at, RecordBytes, before, at, RecordBytes) != 0) {
                lastTouched = area;
                break;
            }
        }
        const int done = std::max(lastTouched, areas.empty() ? First - 1 : current - 1);
        const bool loopRan = done >= First || !areas.empty();
        const std::string upTo = WithBit4(before, First, done, on);
        EXPECT_TRUE(data == upTo) << "killed at area " << current << ": "
                                  << FirstDifference(data, upTo);
        if (!killed) {
            EXPECT_EQ(LastProgressArea(rows), Last);
        }
        if (loopRan) {
            // The loop only starts once the new backup is complete and in place.
            EXPECT_EQ(Backup(), before) << "the loop ran without a complete backup";
            killedInLoop += killed ? 1 : 0;
        }

        // The backup is the old one or a complete copy, never anything in between. While
        // the interpreter copies, the old one is moved aside to its hidden name (the
        // interpreter might write into the file under the backup's name), so a kill then
        // can leave it there alone, for the next run to give its name back.
        const std::optional<std::string> kept = ReadWholeFile(keptName);
        const std::optional<std::string> backup = Backup();
        if (!backup.has_value()) {
            EXPECT_TRUE(!loopRan && killed) << "FAREA.001 is gone";
            EXPECT_TRUE(HoldsBytes(kept, oldBackup)) << "FAREA.001 is gone, and not kept aside";
        } else {
            EXPECT_TRUE(*backup == oldBackup || *backup == before)
                << "FAREA.001 holds " << backup->size() << " bytes of neither";
        }
        if (!loopRan && killed && (kept.has_value() || backup == oldBackup))
            killedInCopy += 1;

        // Beside the two files at most the copy's temporary file, left by a kill in the
        // instant between its naming and its rename, and the old backup under its hidden
        // name, kept aside until the new one is proven, which is before the loop.
        const std::vector<std::string> temporaries = CopyTemporaries(mwork_);
        EXPECT_LE(temporaries.size(), 1u);
        if (kept.has_value()) {
            EXPECT_TRUE(!loopRan) << "the loop ran with the old backup still kept aside";
            EXPECT_TRUE(HoldsBytes(kept, oldBackup));
            keptLeft += 1;
        }
        // The run's record, written before the loop's first change, from then on.
        const bool recorded = ::access((mwork_ + "/.FAREA.RUN").c_str(), F_OK) == 0;
        if (lastTouched >= First) {
            EXPECT_TRUE(recorded) << "the loop changed the data file with no record of the run";
        }
        EXPECT_EQ(EntriesOf(mwork_).size(), (backup ? 2u : 1u) + temporaries.size() +
                                                (kept ? 1u : 0u) + (recorded ? 1u : 0u));
        temporaryLeft = temporaryLeft || !temporaries.empty();
    }
    // The next run gives a backup left aside its name back, and leaves no hidden name.
    WriteData(before);
    const RunOutcome after = RunConfig(ConfigText({"C:\\BBS", "on", "1", "2"}));
    EXPECT_TRUE(after.exit.exited && after.exit.status == 0);
    EXPECT_FALSE(ReadWholeFile(keptName).has_value());
    EXPECT_TRUE(HoldsBytes(Backup(), before));
    // The moments did land where they were meant to.
    EXPECT_GE(killedInCopy, 2) << "too few kills during the copy";
    // Some kills aimed at the loop come after its end, the run being quicker than the
    // kill; a quarter of the trials in it still reach every part of it.
    EXPECT_GE(killedInLoop, Trials / 4) << "too few kills during the loop";
    std::printf(
        "kills during the copy %d, during the loop %d; a temporary file left: %s; "
        "the old backup left aside %d times\n",
        killedInCopy, killedInLoop, temporaryLeft ? "yes" : "no", keptLeft);
}

}  // namespace
}  // namespace areaflag::testing
