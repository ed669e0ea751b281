// The names the backups are kept under hold only the board's own files, and the backups
// change only when the data file does: a run that stops before its first change, or changes
// nothing, leaves FAREA.001 and every generation as they were.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/board_fixture.h"
#include "e2e/fault_support.h"
#include "e2e/other_user.h"
#include "support/reachable_by_nobody.h"

namespace areaflag::testing {
namespace {

constexpr int Areas = 20;

class FaultKeptNamesTest : public BoardTest {
  protected:
    void SetUp() override {
        BoardTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "the board's user and a third user need root";
        if (const std::string why = WhyNobodyCannotEnter(dir_.path()); !why.empty())
            GTEST_SKIP() << why << " (set TMPDIR to a directory that others may enter)";
        programs_ = CopyProgramsForNobody(dir_.path());
        ASSERT_EQ(programs_.error, "");
    }

    // A fresh MWORK of the board's user (nobody), `mode`, with the data file and the given
    // backups, all nobody's.
    void FreshBoard(mode_t mode, const std::string& data,
                    const std::vector<std::pair<int, std::string>>& generations) {
        std::filesystem::remove_all(mwork_);
        std::filesystem::create_directories(mwork_);
        ASSERT_EQ(::chown(mwork_.c_str(), Nobody, Nobody), 0);
        ASSERT_EQ(::chmod(mwork_.c_str(), mode), 0);
        ASSERT_TRUE(AsUser(Nobody, [&] {
            bool made = PutFile(dataFile_, data, 0644);
            for (const auto& [n, bytes] : generations)
                made = made && PutFile(Generation(n), bytes, 0644);
            return made;
        }));
    }

    // The run as root, or as the board's user.
    SessionOptions OptionsAs(uid_t runner, const std::string& config, int backups) {
        SessionOptions options = Options(config);
        options.environment["AREAFLAG_BACKUPS"] = std::to_string(backups);
        options.environment["AREAFLAG_LOCK_WAIT"] = "0";
        if (runner != 0) {
            options.argv = {"/usr/bin/setpriv", "--reuid=65534",    "--regid=65534",
                            "--clear-groups",   programs_.areaflag, "C:\\RUN.CFG"};
            options.environment["COMSPEC"] = programs_.interpreter;
        }
        return options;
    }

    std::string KeptName() const { return mwork_ + "/.FAREA.KEPT"; }
    std::string Generation(int n) const { return mwork_ + "/FAREA.00" + std::to_string(n); }

    ProgramsForNobody programs_;
};

// What is planted under a backup name, and the words that tell it.
struct Planted {
    const char* what;
    const char* words;
    bool (*plant)(const std::string& at, const std::string& dataFile);
};

const Planted Plants[] = {
    {"a directory", "a directory, not a file",
     [](const std::string& at, const std::string&) { return ::mkdir(at.c_str(), 0755) == 0; }},
    {"a FIFO", "a FIFO, not a file",
     [](const std::string& at, const std::string&) { return ::mkfifo(at.c_str(), 0644) == 0; }},
    // Even the board's user's own link: a backup name is a file, not a way to one.
    {"a symbolic link", "a symbolic link, not a file",
     [](const std::string& at, const std::string& dataFile) {
         return LinkAs(Nobody, dataFile, at);
     }},
    {"a second name of FAREA.DAT", "a file with 2 names",
     [](const std::string& at, const std::string& dataFile) {
         return ::link(dataFile.c_str(), at.c_str()) == 0;
     }},
    // MWORK is sticky and writable by all: anyone may put a file there, but only as their own.
    {"a third user's file", "a file of user 1, who owns neither FAREA.DAT nor this run",
     [](const std::string& at, const std::string&) {
         return AsUser(ThirdUser, [&] { return PutFile(at, "forged backup", 0644); });
     }},
};

// Under the kept name, or a generation name in a gap below the board's oldest backup: the
// run stops before its backup with 75, naming the file and what it is, and moves nothing.
TEST_F(FaultKeptNamesTest, WhatIsNotTheBoardsUnderABackupNameStopsTheRunAndMovesNothing) {
    const std::string before = RandomRecords(Areas, 61);
    const std::string oldBackup = RandomRecords(3, 62);
    const std::string oldest = RandomRecords(2, 63);
    for (const uid_t runner : {uid_t{0}, Nobody}) {
        for (const bool atKeptName : {true, false}) {
            for (const Planted& planted : Plants) {
                SCOPED_TRACE(std::string(planted.what) +
                             (atKeptName ? " as .FAREA.KEPT" : " as FAREA.002") +
                             (runner == 0 ? ", root runs" : ", the board's user runs"));
                FreshBoard(01777, before, {{1, oldBackup}, {3, oldest}});
                const std::string at = atKeptName ? KeptName() : Generation(2);
                ASSERT_TRUE(planted.plant(at, dataFile_));
                struct stat plantedInfo {};
                ASSERT_EQ(::lstat(at.c_str(), &plantedInfo), 0);

                const RunOutcome run = Run(OptionsAs(
                    runner, ConfigText({"C:\\BBS", "on", "1", std::to_string(Areas)}), 3));
                EXPECT_EQ(run.exit.status, 75) << run.raw;
                const std::vector<std::string> rows = UsedRows(run);
                ASSERT_FALSE(rows.empty());
                EXPECT_EQ(rows.back(), "Error 75 at pgm-ctr: 12");
                const std::string words = LastWordsOf(run);
                // The screen's rows may cut the words at a blank.
                EXPECT_NE(words.find("will not keep backups under " + at), std::string::npos)
                    << words;
                EXPECT_NE(words.find(planted.words), std::string::npos) << words;

                EXPECT_TRUE(HoldsBytes(ReadWholeFile(dataFile_), before));
                EXPECT_TRUE(HoldsBytes(ReadWholeFile(Generation(1)), oldBackup));
                EXPECT_TRUE(HoldsBytes(ReadWholeFile(Generation(3)), oldest));
                EXPECT_FALSE(FactsOf(Generation(4)).exists);
                struct stat after {};
                ASSERT_EQ(::lstat(at.c_str(), &after), 0);
                EXPECT_EQ(after.st_ino, plantedInfo.st_ino) << "the planted file was replaced";
                EXPECT_EQ(EntriesOf(mwork_).size(), 4u);
            }
        }
    }
}

// The board's own files under the names pass: a leftover kept backup of the board's user's
// in the sticky MWORK is put back and becomes FAREA.002 once the data changes.
TEST_F(FaultKeptNamesTest, TheBoardsOwnLeftoverInAStickyDirectoryIsPutBack) {
    const std::string before = WithBit4(RandomRecords(Areas, 64), 1, Areas, false);
    const std::string leftover = RandomRecords(3, 65);
    for (const uid_t runner : {uid_t{0}, Nobody}) {
        SCOPED_TRACE(runner == 0 ? "root runs" : "the board's user runs");
        FreshBoard(01777, before, {});
        ASSERT_TRUE(AsUser(Nobody, [&] { return PutFile(KeptName(), leftover, 0644); }));
        const RunOutcome run =
            Run(OptionsAs(runner, ConfigText({"C:\\BBS", "on", "1", std::to_string(Areas)}), 2));
        EXPECT_EQ(run.exit.status, 0) << run.raw;
        EXPECT_TRUE(HoldsBytes(ReadWholeFile(Generation(1)), before));
        EXPECT_TRUE(HoldsBytes(ReadWholeFile(Generation(2)), leftover));
        EXPECT_FALSE(FactsOf(KeptName()).exists);
    }
}

// A run that ends before it changes a byte, or changes nothing, leaves FAREA.001 and
// FAREA.002 as they were, with one and with two generations; the program's own copy
// (a base path too long for the interpreter's command) and the interpreter's alike.
TEST_F(FaultKeptNamesTest, RunThatChangesNothingLeavesEveryBackupAsItWas) {
    const std::string cleared = WithBit4(RandomRecords(Areas, 66), 1, Areas, false);
    const std::string oldBackup = RandomRecords(3, 67);
    const std::string older = RandomRecords(2, 68);
    const struct {
        const char* what;
        bool on;
        bool readOnly;  // FAREA.DAT root's, so that the board's user cannot write it
        int status;
    } cases[] = {
        {"every area clear already", false, false, 0},
        {"the data file read-only for the user running", true, true, 75},
    };
    for (const auto& c : cases) {
        for (const int backups : {1, 2}) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(backups) + " generations");
            FreshBoard(0755, cleared, {{1, oldBackup}, {2, older}});
            if (c.readOnly) {
                ASSERT_EQ(::chown(dataFile_.c_str(), 0, 0), 0);
            }
            const RunOutcome run = Run(OptionsAs(
                Nobody, ConfigText({"C:\\BBS", c.on ? "on" : "off", "1", std::to_string(Areas)}),
                backups));
            EXPECT_EQ(run.exit.status, c.status) << run.raw;
            if (c.readOnly) {
                EXPECT_EQ(UsedRows(run).back(), "Error 75 at pgm-ctr: 65545");
            }
            EXPECT_TRUE(HoldsBytes(ReadWholeFile(dataFile_), cleared));
            EXPECT_TRUE(HoldsBytes(ReadWholeFile(Generation(1)), oldBackup));
            EXPECT_TRUE(HoldsBytes(ReadWholeFile(Generation(2)), older));
            EXPECT_EQ(EntriesOf(mwork_).size(), 3u);
        }
    }
}

// Three runs, each stopped at a record held for good (taken once the run is in its loop):
// the first changes the areas before it, the others change nothing, so afterwards FAREA.001
// still holds the data as before the first run, and FAREA.002 the backup before that.
TEST_F(FaultKeptNamesTest, RunsStoppedAtAHeldRecordKeepTheFileBeforeTheFirst) {
    constexpr int LoopAreas = 16000;
    constexpr int LockedArea = 12000;
    const std::string before = WithBit4(RandomRecords(LoopAreas, 72), 1, LoopAreas, false);
    const std::string oldBackup = RandomRecords(3, 73);
    for (const int backups : {1, 2}) {
        SCOPED_TRACE(std::to_string(backups) + " generations");
        FreshBoard(0755, before, {{1, oldBackup}});
        for (int run = 0; run < 3; ++run) {
            SCOPED_TRACE("run " + std::to_string(run));
            const int fd = ::open(dataFile_.c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            TerminalSession session(OptionsAs(
                0, ConfigText({"C:\\BBS", "on", "1", std::to_string(LoopAreas)}), backups));
            ASSERT_TRUE(session.Start());
            ASSERT_TRUE(HoldInTheLoop(session, dataFile_));
            ASSERT_EQ(RecordBit4(dataFile_, LockedArea), false);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            lock.l_start = static_cast<off_t>(LockedArea - 1) * static_cast<off_t>(RecordBytes);
            lock.l_len = static_cast<off_t>(RecordBytes);
            ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
            session.SendInput("\x11");
            const ExitResult exit = session.Wait();
            ::close(fd);
            EXPECT_TRUE(exit.exited && exit.status == 70) << exit.status;
            EXPECT_TRUE(
                HoldsBytes(ReadWholeFile(dataFile_), WithBit4(before, 1, LockedArea - 1, true)));
            EXPECT_TRUE(HoldsBytes(ReadWholeFile(Generation(1)), before));
            if (backups == 2) {
                EXPECT_TRUE(HoldsBytes(ReadWholeFile(Generation(2)), oldBackup));
            }
            EXPECT_FALSE(FactsOf(KeptName()).exists);
        }
    }
}

// A new backup byte for byte equal to FAREA.001 moves no generation, though the run changes
// the data.
TEST_F(FaultKeptNamesTest, NewBackupEqualToTheOldOneRotatesNothing) {
    const std::string before = WithBit4(RandomRecords(Areas, 69), 1, Areas, false);
    const std::string older = RandomRecords(2, 70);
    FreshBoard(0755, before, {{1, before}, {2, older}});
    struct stat oldInfo {};
    ASSERT_EQ(::stat(Generation(1).c_str(), &oldInfo), 0);
    const RunOutcome run =
        Run(OptionsAs(0, ConfigText({"C:\\BBS", "on", "1", std::to_string(Areas)}), 3));
    EXPECT_EQ(run.exit.status, 0) << run.raw;
    EXPECT_TRUE(HoldsBytes(ReadWholeFile(dataFile_), WithBit4(before, 1, Areas, true)));
    EXPECT_TRUE(HoldsBytes(ReadWholeFile(Generation(1)), before));
    EXPECT_TRUE(HoldsBytes(ReadWholeFile(Generation(2)), older));
    EXPECT_FALSE(FactsOf(Generation(3)).exists);
    struct stat newInfo {};
    ASSERT_EQ(::stat(Generation(1).c_str(), &newInfo), 0);
    EXPECT_EQ(newInfo.st_ino, oldInfo.st_ino) << "the old FAREA.001 was not kept";
}

// Full-size temporaries of a copy ended before its rename: the run's own go, the others stay
// and are named after the run.
TEST_F(FaultKeptNamesTest, CrashedCopysTemporariesOfTheRunAreRemovedOthersNamed) {
    const std::string before = WithBit4(RandomRecords(Areas, 71), 1, Areas, false);
    FreshBoard(01777, before, {});
    const std::string own = mwork_ + "/.FAREA.001.ab12cd";
    const std::string lowerCase = mwork_ + "/.farea.001.zz9999";
    const std::string others = mwork_ + "/.FAREA.001.qq0000";
    const std::string fifo = mwork_ + "/.FAREA.001.ff0000";
    const std::string notACopy = mwork_ + "/.FAREA.001.toolong1";
    ASSERT_TRUE(AsUser(Nobody, [&] {
        return PutFile(own, before, 0644) && PutFile(lowerCase, before, 0644) &&
               PutFile(notACopy, "x", 0644) && ::mkfifo(fifo.c_str(), 0644) == 0;
    }));
    ASSERT_TRUE(AsUser(ThirdUser, [&] { return PutFile(others, before, 0644); }));

    const RunOutcome run = Run(OptionsAs(0, ConfigText({"C:\\BBS", "on", "1", "2"}), 1));
    EXPECT_EQ(run.exit.status, 0) << run.raw;
    EXPECT_FALSE(FactsOf(own).exists);
    EXPECT_FALSE(FactsOf(lowerCase).exists);
    EXPECT_TRUE(FactsOf(others).exists);
    EXPECT_TRUE(FactsOf(fifo).exists);
    EXPECT_TRUE(FactsOf(notACopy).exists);
    const std::string words = LastWordsOf(run);
    // The screen's rows may cut the words at a blank.
    EXPECT_NE(words.find("note: " + others + " is left where it is"), std::string::npos) << words;
    EXPECT_NE(words.find("a file of user"), std::string::npos) << words;
    EXPECT_NE(words.find("note: " + fifo + " is left where it is"), std::string::npos) << words;
    EXPECT_NE(words.find("a FIFO, not a file"), std::string::npos) << words;
    EXPECT_EQ(words.find(notACopy), std::string::npos) << words;
}

}  // namespace
}  // namespace areaflag::testing
