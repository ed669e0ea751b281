// A board whose MWORK another user may write, run by root: what that user plants there
// (a link at FAREA.001 or FAREA.DAT, a FAREA.001 of their own) never makes the run write
// or read a file of root's, and the backup is root's own file with the data file's bits.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "e2e/board_fixture.h"
#include "e2e/fault_support.h"
#include "e2e/other_user.h"
#include "support/reachable_by_nobody.h"

namespace areaflag::testing {
namespace {

using Names = std::vector<std::string>;

// Stands in for a file that only root may read or write, such as the system's password
// store: it lives in the test's own directory.
const std::string RootBytes = "root:$6$a-hash-nobody-else-may-see:20000:0:99999:7:::\n";

Names SortedEntries(const std::string& directory) {
    Names names = EntriesOf(directory);
    std::sort(names.begin(), names.end());
    return names;
}

class FaultForeignLinkTest : public BoardTest {
  protected:
    void SetUp() override {
        BoardTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "the other user and root's own files need root";
        rootFile_ = dir_.File("root-file");
        ASSERT_TRUE(PutFile(rootFile_, RootBytes, 0600));
    }

    // C:\<board>\MWORK, fresh, owned by `owner` (who may write it) or world-writable.
    std::string MworkOf(const std::string& board, uid_t owner, mode_t mode = 0755) {
        const std::string mwork = dir_.File(board) + "/MWORK";
        std::filesystem::remove_all(mwork);
        std::filesystem::create_directories(mwork);
        EXPECT_EQ(::chown(mwork.c_str(), owner, owner), 0);
        EXPECT_EQ(::chmod(mwork.c_str(), mode), 0);
        return mwork;
    }

    void ExpectRootFileUntouched() {
        EXPECT_TRUE(HoldsBytes(ReadWholeFile(rootFile_), RootBytes));
        const FileFacts facts = FactsOf(rootFile_);
        EXPECT_TRUE(facts.regular);
        EXPECT_EQ(facts.owner, 0u);
        EXPECT_EQ(facts.permissions, 0600u);
    }

    std::string rootFile_;
};

// Both ways a backup is made: areaflag-cmd's COPY, and the program's own copy for a base
// path too long for the interpreter's command ("C:\" and 57 letters).
struct Way {
    const char* what;
    std::string board;
};
const Way Ways[] = {{"interpreter's COPY", "BBS"}, {"program's own copy", std::string(57, 'W')}};

TEST_F(FaultForeignLinkTest, BackupReplacesALinkAtFarea001AndWritesNothingWhereItPoints) {
    for (const Way& way : Ways) {
        SCOPED_TRACE(way.what);
        const std::string mwork = MworkOf(way.board, Nobody);
        const std::string planted = RandomRecords(12, 31);
        ASSERT_TRUE(AsUser(Nobody, [&] {
            return PutFile(mwork + "/FAREA.DAT", planted, 0644) &&
                   ::symlink(rootFile_.c_str(), (mwork + "/FAREA.001").c_str()) == 0;
        }));

        const RunOutcome run = RunConfig(ConfigText({"C:\\" + way.board, "on", "1", "3"}));
        EXPECT_EQ(run.exit.status, 0) << run.raw;
        ExpectRootFileUntouched();
        // The link itself was replaced, by a file with the data file's bits, and, as root
        // made it, the data file's owner.
        const FileFacts backup = FactsOf(mwork + "/FAREA.001");
        EXPECT_TRUE(backup.regular);
        EXPECT_EQ(backup.owner, Nobody);
        EXPECT_EQ(backup.permissions, 0644u & ~CurrentUmask());
        EXPECT_TRUE(HoldsBytes(ReadWholeFile(mwork + "/FAREA.001"), planted));
        EXPECT_TRUE(HoldsBytes(ReadWholeFile(mwork + "/FAREA.DAT"), WithBit4(planted, 1, 3, true)));
        EXPECT_EQ(SortedEntries(mwork), (Names{".FAREA.RUN", "FAREA.001", "FAREA.DAT"}));
    }
}

TEST_F(FaultForeignLinkTest, BackupOfDataOnlyRootMayReadStaysRootsWhereAnotherUserMadeFarea001) {
    for (const Way& way : Ways) {
        SCOPED_TRACE(way.what);
        const std::string mwork = MworkOf(way.board, Nobody);
        const std::string before = RandomRecords(12, 37);
        ASSERT_TRUE(PutFile(mwork + "/FAREA.DAT", before, 0600));
        ASSERT_TRUE(AsUser(
            Nobody, [&] { return PutFile(mwork + "/FAREA.001", "nobody's old backup", 0644); }));

        const RunOutcome run = RunConfig(ConfigText({"C:\\" + way.board, "on", "1", "3"}));
        EXPECT_EQ(run.exit.status, 0) << run.raw;
        const FileFacts backup = FactsOf(mwork + "/FAREA.001");
        EXPECT_TRUE(backup.regular);
        EXPECT_EQ(backup.owner, 0u);
        EXPECT_EQ(backup.permissions, 0600u);
        EXPECT_TRUE(HoldsBytes(ReadWholeFile(mwork + "/FAREA.001"), before));
        EXPECT_FALSE(AsUser(Nobody, [&] {
            const int fd = ::open((mwork + "/FAREA.001").c_str(), O_RDONLY | O_CLOEXEC);
            return fd >= 0 && ::close(fd) == 0;
        })) << "the other user can read root's backup";
        EXPECT_TRUE(HoldsBytes(ReadWholeFile(mwork + "/FAREA.DAT"), WithBit4(before, 1, 3, true)));
    }
}

TEST_F(FaultForeignLinkTest, DataFileThroughALinkIsOpenedOnlyWhenTheLinkIsTheRunnersOrRoots) {
    struct Case {
        const char* what;
        uid_t runner;
        uid_t linkOwner;
        bool followed;
    };
    const Case cases[] = {
        {"root runs, the other user's link", 0, Nobody, false},
        {"root runs, root's own link", 0, 0, true},
        {"nobody runs, nobody's own link", Nobody, Nobody, true},
        {"nobody runs, a third user's link", Nobody, ThirdUser, false},
    };
    // The file the link leads to: root's own, or one of nobody's for a run as nobody, so
    // that only the link's owner decides whether the run may open it.
    const std::string nobodysFile = dir_.File("nobodys-file");
    const std::string before = RandomRecords(12, 41);
    // The build tree may be out of nobody's reach: a run as nobody uses copies of both
    // programs from the test's directory.
    if (const std::string why = WhyNobodyCannotEnter(dir_.path()); !why.empty())
        GTEST_SKIP() << why << " (set TMPDIR to a directory that others may enter)";
    const ProgramsForNobody programs = CopyProgramsForNobody(dir_.path());
    ASSERT_TRUE(programs.error.empty()) << programs.error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = c.runner == 0 ? rootFile_ : nobodysFile;
        ASSERT_TRUE(PutFile(target, before, c.runner == 0 ? 0600 : 0644));
        ASSERT_EQ(::chown(target.c_str(), c.runner, c.runner), 0);
        const std::string mwork = MworkOf("BBS", 0, 0777);
        ASSERT_TRUE(LinkAs(c.linkOwner, target, mwork + "/FAREA.DAT"));

        SessionOptions options = Options(ConfigText({"C:\\BBS", "on", "1", "2"}));
        if (c.runner != 0) {
            options.argv = {"/usr/bin/setpriv", "--reuid=65534",   "--regid=65534",
                            "--clear-groups",   programs.areaflag, "C:\\RUN.CFG"};
            options.environment["COMSPEC"] = programs.interpreter;
        }
        const RunOutcome run = Run(options);
        if (c.followed) {
            EXPECT_EQ(run.exit.status, 0) << run.raw;
            EXPECT_TRUE(HoldsBytes(ReadWholeFile(target), WithBit4(before, 1, 2, true)));
            EXPECT_TRUE(HoldsBytes(ReadWholeFile(mwork + "/FAREA.001"), before));
        } else {
            EXPECT_EQ(run.exit.status, 75);
            // Refused at the first open, the count: no backup was begun.
            EXPECT_EQ(UsedRows(run), (std::vector<std::string>{"", "Error 75 at pgm-ctr: 65539"}));
            EXPECT_TRUE(HoldsBytes(ReadWholeFile(target), before));
            EXPECT_EQ(SortedEntries(mwork), Names{"FAREA.DAT"});
        }
    }
}

TEST_F(FaultForeignLinkTest, ConfigurationFileThroughAnotherUsersLinkIsRefused) {
    const std::string mwork = MworkOf("BBS", Nobody);
    const std::string before = RandomRecords(12, 43);
    ASSERT_TRUE(PutFile(mwork + "/FAREA.DAT", before, 0644));
    ASSERT_TRUE(PutFile(rootFile_, ConfigText({"C:\\BBS", "on", "1", "2"}), 0600));
    ASSERT_TRUE(LinkAs(Nobody, rootFile_, mwork + "/RUN.CFG"));

    SessionOptions options = Options("");
    options.argv = {AREAFLAG_BIN, "C:\\BBS\\MWORK\\RUN.CFG"};
    const RunOutcome run = Run(options);
    EXPECT_EQ(run.exit.status, 75);
    EXPECT_EQ(UsedRows(run), (std::vector<std::string>{"", "Error 75 at pgm-ctr: 1"}));
    EXPECT_TRUE(HoldsBytes(ReadWholeFile(mwork + "/FAREA.DAT"), before));
    EXPECT_EQ(SortedEntries(mwork), (Names{"FAREA.DAT", "RUN.CFG"}));
}

// areaflag-cmd on its own, as any script may run it.
TEST_F(FaultForeignLinkTest, CopyFollowsOnlyTheRunnersOrRootsLinks) {
    const std::string drop = dir_.File("DROP");  // a directory anyone may write
    const std::string rootDir = dir_.File("ROOTDIR");
    struct Case {
        const char* what;
        std::string command;
        std::string link;  // made in DROP, to `linkTarget`, by `owner`
        std::string linkTarget;
        uid_t owner;
        std::string out;
        std::string copied;  // where the copy must be, or empty when none may be made
    };
    const Case cases[] = {
        {"source through the other user's link", "COPY C:\\DROP\\SRC.DAT C:\\OUT.DAT", "SRC.DAT",
         rootFile_, Nobody, "Access denied - C:\\DROP\\SRC.DAT\n", ""},
        {"target's directory through the other user's link",
         "COPY C:\\root-file C:\\DROP\\SUB\\OUT.DAT", "SUB", rootDir, Nobody,
         "Access denied - C:\\DROP\\SUB\\OUT.DAT\n", ""},
        {"source through root's own link", "COPY C:\\DROP\\SRC.DAT C:\\OUT.DAT", "SRC.DAT",
         rootFile_, 0, "        1 file(s) copied\n", dir_.File("OUT.DAT")},
        {"target's directory through root's own link", "COPY C:\\root-file C:\\DROP\\SUB\\OUT.DAT",
         "SUB", rootDir, 0, "        1 file(s) copied\n", rootDir + "/OUT.DAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& fresh : {drop, rootDir}) {
            std::filesystem::remove_all(fresh);
            std::filesystem::create_directory(fresh);
        }
        ::unlink(dir_.File("OUT.DAT").c_str());
        ASSERT_EQ(::chmod(drop.c_str(), 0777), 0);
        ASSERT_TRUE(LinkAs(c.owner, c.linkTarget, drop + "/" + c.link));

        SessionOptions options;
        options.argv = {AREAFLAG_CMD_BIN, "/C", c.command};
        options.noControllingTerminal = true;
        options.environment["AREAFLAG_DRIVE_C"] = dir_.path();
        TerminalSession session(options);
        ASSERT_TRUE(session.Start());
        const ExitResult exit = session.Wait();
        EXPECT_EQ(exit.status, c.copied.empty() ? 1 : 0);
        EXPECT_EQ(session.StandardOutput(), c.out);
        ExpectRootFileUntouched();
        if (c.copied.empty()) {
            EXPECT_FALSE(FactsOf(dir_.File("OUT.DAT")).exists);
            EXPECT_EQ(SortedEntries(rootDir), Names{});
        } else {
            EXPECT_TRUE(HoldsBytes(ReadWholeFile(c.copied), RootBytes));
        }
    }
}

}  // namespace
}  // namespace areaflag::testing
