// An undo of the last run: bit 4 back where the run changed it and nobody since, the
// node's work kept, finished after it stopped part way, refused with words where the run
// cannot be undone; with one backup and with two.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/board_fixture.h"
#include "e2e/fault_support.h"

namespace areaflag::testing {
namespace {

constexpr int Areas = 12;
constexpr std::size_t NodeByte = 100;  // a byte of ShortText, which a node changes

char& FlagsOf(std::string& bytes, int area) {
    return bytes[static_cast<std::size_t>(area - 1) * RecordBytes + FlagsAt];
}

char& NodeByteOf(std::string& bytes, int area) {
    return bytes[static_cast<std::size_t>(area - 1) * RecordBytes + NodeByte];
}

class UndoTest : public BoardTest {
  protected:
    // Areas 5 to 7 with bit 4 clear, 8 and 9 with it set: a run that sets it over 5 to 9
    // changes three of them.
    static std::string Before() {
        std::string bytes = RandomRecords(Areas, 31);
        for (int area = 5; area <= 9; ++area) {
            char& flags = FlagsOf(bytes, area);
            flags = static_cast<char>(area <= 7 ? flags & ~Bit4 : flags | Bit4);
        }
        return bytes;
    }

    std::string Config() const { return ConfigText({"C:\\BBS", "on", "5", "9"}); }

    SessionOptions WithBackups(SessionOptions options, int backups) const {
        options.environment["AREAFLAG_BACKUPS"] = std::to_string(backups);
        return options;
    }

    RunOutcome Undo(int backups, const std::vector<std::string>& switches = {"--undo"},
                    const std::string& config = {}) {
        SessionOptions options = WithBackups(Options(config.empty() ? Config() : config), backups);
        options.argv.insert(options.argv.begin() + 1, switches.begin(), switches.end());
        options.columns = 250;  // the last words on one row
        return Run(std::move(options));
    }

    RunOutcome RunOnce(int backups) { return Run(WithBackups(Options(Config()), backups)); }

    std::string ScreenMessage(const RunOutcome& run) const {
        const std::vector<std::string> rows = UsedRows(run);
        return rows.empty() ? std::string() : rows.back();
    }

    std::string PutBackLine(int count) const {
        return "areaflag: bit 4 put back in " + std::to_string(count) + " of areas 5 to 9 of " +
               dataFile_ + "; backup " + backupFile_;
    }
};

// A run, then a node's changes: other bytes of two records, bit 4 of an area outside the
// range and of one inside it that the run did not change. The undo puts bit 4 back in the
// three areas the run changed and keeps all of the node's work; a second undo finds
// nothing left, and leaves the data file as it is.
TEST_F(UndoTest, PutsBackOnlyWhatTheRunChangedAndKeepsEverythingElse) {
    for (const int backups : {1, 2}) {
        SCOPED_TRACE(std::to_string(backups) + " backups");
        std::filesystem::remove_all(mwork_);
        std::filesystem::create_directory(mwork_);
        const std::string before = Before();
        WriteData(before);
        ASSERT_EQ(RunOnce(backups).exit.status, 0);
        ASSERT_TRUE(HoldsBytes(Data(), WithBit4(before, 5, 9, true)));

        std::string node = Data();
        NodeByteOf(node, 5) ^= 0x5A;
        NodeByteOf(node, 8) ^= 0x5A;
        FlagsOf(node, 2) ^= Bit4;                      // outside the range
        FlagsOf(node, 8) &= static_cast<char>(~Bit4);  // inside: set already before the run
        WriteData(node);

        const RunOutcome dry = Undo(backups, {"--undo", "-n"});
        EXPECT_EQ(dry.exit.status, 0);
        EXPECT_NE(dry.raw.find("bit 4 would be put back in 3 of areas 5 to 9"), std::string::npos)
            << dry.raw;
        EXPECT_TRUE(HoldsBytes(Data(), node)) << "the dry run wrote";

        const RunOutcome undo = Undo(backups);
        EXPECT_EQ(undo.exit.status, 0) << undo.raw;
        EXPECT_EQ(LastWordsOf(undo), PutBackLine(3));
        EXPECT_TRUE(HoldsBytes(Data(), WithBit4(node, 5, 7, false)));
        // The undo's own backup holds the file as the undo found it; with two kept, the
        // run's backup is the older one.
        EXPECT_TRUE(HoldsBytes(Backup(), node));
        if (backups == 2) {
            EXPECT_TRUE(HoldsBytes(ReadWholeFile(mwork_ + "/FAREA.002"), before));
        }

        const RunOutcome again = Undo(backups);
        EXPECT_EQ(again.exit.status, 1);
        EXPECT_EQ(ScreenMessage(again), "Nothing to undo!");
        EXPECT_NE(LastWordsOf(again).find("is undone already"), std::string::npos)
            << LastWordsOf(again);
        EXPECT_TRUE(HoldsBytes(Data(), WithBit4(node, 5, 7, false)));

        // To redo, the configuration runs again; its own record can be undone in turn.
        ASSERT_EQ(RunOnce(backups).exit.status, 0);
        EXPECT_TRUE(HoldsBytes(Data(), WithBit4(node, 5, 9, true)));
        EXPECT_EQ(Undo(backups).exit.status, 0);
        EXPECT_TRUE(HoldsBytes(Data(), WithBit4(node, 5, 7, false)));
    }
}

// An undo that meets a record held by another program (no wait) ends at that area with
// the areas before it put back; the next undo does the rest, also where its own backup
// has replaced the run's, and the one after that finds nothing left.
TEST_F(UndoTest, StoppedAtAHeldRecordIsFinishedByTheNextUndo) {
    for (const int backups : {1, 2}) {
        SCOPED_TRACE(std::to_string(backups) + " backups");
        std::filesystem::remove_all(mwork_);
        std::filesystem::create_directory(mwork_);
        const std::string before = Before();
        WriteData(before);
        ASSERT_EQ(RunOnce(backups).exit.status, 0);
        const std::string after = Data();

        {
            // A read lock of area 6, as a board program takes it: the backup's shared lock
            // passes it, the loop's write lock of that record does not.
            const int fd = ::open(dataFile_.c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            struct flock range {};
            range.l_type = F_RDLCK;
            range.l_whence = SEEK_SET;
            range.l_start = 5 * static_cast<off_t>(RecordBytes);
            range.l_len = static_cast<off_t>(RecordBytes);
            ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &range), 0);
            SessionOptions options = WithBackups(Options(Config()), backups);
            options.argv.insert(options.argv.begin() + 1, "--undo");
            options.environment["AREAFLAG_LOCK_WAIT"] = "0";
            const RunOutcome stopped = Run(std::move(options));
            ::close(fd);
            EXPECT_EQ(stopped.exit.status, 70) << stopped.raw;
            EXPECT_TRUE(HoldsBytes(Data(), WithBit4(after, 5, 5, false)));
        }
        if (backups == 1) {
            EXPECT_TRUE(HoldsBytes(Backup(), after))
                << "the undo's own backup took FAREA.001's place";
        }

        const RunOutcome finished = Undo(backups);
        EXPECT_EQ(finished.exit.status, 0) << finished.raw;
        EXPECT_EQ(LastWordsOf(finished), PutBackLine(2));
        EXPECT_TRUE(HoldsBytes(Data(), before));

        const RunOutcome nothing = Undo(backups);
        EXPECT_EQ(nothing.exit.status, 1);
        EXPECT_EQ(ScreenMessage(nothing), "Nothing to undo!");
        EXPECT_TRUE(HoldsBytes(Data(), before));
    }
}

// Where the run cannot be undone, the undo says why with one of the program's messages and
// changes nothing: no record, its backup gone or replaced (a copy of the same bytes is
// another file), another range, another data file.
TEST_F(UndoTest, RefusesWithWordsWhereTheRunCannotBeUndone) {
    struct Case {
        const char* what;
        std::function<void()> change;  // after the run
        std::string config;
        const char* message;
        const char* words;
    };
    const Case cases[] = {
        {"no record",
         [this] { ::unlink((mwork_ + "/.FAREA.RUN").c_str()); },
         {},
         "Nothing to undo!",
         "no run of areaflag has left its record"},
        {"backup gone",
         [this] { ::unlink(backupFile_.c_str()); },
         {},
         "Cannot undo the last run!",
         "is gone"},
        {"backup replaced by a copy of itself",
         [this] {
             // The old file kept elsewhere, so that the copy cannot get its inode again.
             const std::string bytes = Backup().value_or("");
             ::rename(backupFile_.c_str(), (board_ + "/OLD.001").c_str());
             WriteFile(backupFile_, bytes);
         },
         {},
         "Cannot undo the last run!",
         "another file stands under its name"},
        {"backup replaced by another file of its length",
         [this] { WriteFile(backupFile_, Data()); },
         {},
         "Cannot undo the last run!",
         "bit 4 of area 5 is not as the run found it"},
        {"backup of another length",
         [this] { ASSERT_EQ(::truncate(backupFile_.c_str(), 3 * RecordBytes), 0); },
         {},
         "Cannot undo the last run!",
         "is 12,288 bytes, the run's backup was 49,152"},
        {"another range", [] {}, ConfigText({"C:\\BBS", "on", "5", "8"}),
         "Cannot undo the last run!",
         "the configuration names areas 5 to 8, the last run, areas 5 to 9"},
        {"another data file",
         [this] {
             // A copy in its place, as a whole restore makes it; the old file kept elsewhere.
             const std::string bytes = Data();
             ::rename(dataFile_.c_str(), (board_ + "/OLD.DAT").c_str());
             WriteData(bytes);
         },
         {},
         "Cannot undo the last run!",
         "is of another file than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(mwork_);
        std::filesystem::create_directory(mwork_);
        WriteData(Before());
        ASSERT_EQ(RunOnce(1).exit.status, 0);
        c.change();
        const std::string data = Data();
        const RunOutcome undo = Undo(1, {"--undo"}, c.config);
        EXPECT_EQ(undo.exit.status, 1) << undo.raw;
        EXPECT_EQ(ScreenMessage(undo), c.message);
        EXPECT_NE(LastWordsOf(undo).find(c.words), std::string::npos) << LastWordsOf(undo);
        EXPECT_TRUE(Data() == data) << "the refused undo changed the data file";
    }
}

}  // namespace
}  // namespace areaflag::testing
