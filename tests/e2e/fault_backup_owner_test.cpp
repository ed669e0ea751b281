// A root run on a board that belongs to its operator (here user nobody): the backup is the
// operator's, so the operator can copy it back with areaflag-cmd.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "e2e/board_fixture.h"
#include "e2e/fault_support.h"
#include "e2e/other_user.h"
#include "support/reachable_by_nobody.h"

namespace areaflag::testing {
namespace {

// Whether `argv` run in `directory` as user nobody (standard output to /dev/null) exits 0.
bool ExitsWellAsNobody(const std::string& directory, const std::vector<std::string>& argv) {
    return AsUser(Nobody, [&] {
        std::vector<char*> pointers;
        for (const std::string& arg : argv)
            pointers.push_back(const_cast<char*>(arg.c_str()));
        pointers.push_back(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            if (::chdir(directory.c_str()) != 0 || ::dup2(null, 1) < 0)
                ::_exit(126);
            ::execv(pointers[0], pointers.data());
            ::_exit(127);
        }
        int childStatus = 0;
        while (child > 0 && ::waitpid(child, &childStatus, 0) < 0 && errno == EINTR) {
        }
        return child > 0 && WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0;
    });
}

// A whole run of `areaflag` as user `uid` (root runs it directly) in a plain-lines display,
// with umask 022: its exit status, and what it wrote on standard error.
struct PlainRun {
    int status = -1;
    std::string errors;
};
PlainRun RunAs(uid_t uid, const std::string& areaflag, const std::string& interpreter,
               const std::string& drive, const std::string& config, const std::string& errors) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        ::umask(022);
        if (null < 0 || err < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 ||
            ::dup2(err, 2) < 0 || ::fchown(err, uid, uid) != 0)
            ::_exit(126);
        if (uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0))
            ::_exit(126);
        ::setenv("AREAFLAG_DRIVE_C", drive.c_str(), 1);
        ::setenv("COMSPEC", interpreter.c_str(), 1);
        ::execl(areaflag.c_str(), areaflag.c_str(), config.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int childStatus = 0;
    while (child > 0 && ::waitpid(child, &childStatus, 0) < 0 && errno == EINTR) {
    }
    PlainRun run;
    run.status = child > 0 && WIFEXITED(childStatus) ? WEXITSTATUS(childStatus) : -1;
    run.errors = ReadWholeFile(errors).value_or("");
    return run;
}

class FaultBackupOwnerTest : public BoardTest {};

TEST_F(FaultBackupOwnerTest, RootRunLeavesTheOperatorABackupTheOperatorCanRestore) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a run as root on another user's board needs root";
    if (const std::string why = WhyNobodyCannotEnter(dir_.path()); !why.empty())
        GTEST_SKIP() << why;
    const ProgramsForNobody programs = CopyProgramsForNobody(dir_.path());
    ASSERT_EQ(programs.error, "");
    // Both ways a backup is made: areaflag-cmd's COPY, and the program's own copy for a
    // base path too long for the interpreter's command.
    for (const std::string& board : {std::string("BBS"), std::string(57, 'W')}) {
        SCOPED_TRACE(board.size() > 3 ? "program's own copy" : "interpreter's COPY");
        const std::string mwork = dir_.File(board) + "/MWORK";
        std::filesystem::create_directories(mwork);
        ASSERT_EQ(::chown(dir_.File(board).c_str(), Nobody, Nobody), 0);
        ASSERT_EQ(::chown(mwork.c_str(), Nobody, Nobody), 0);
        // The operator's board, readable by the operator alone.
        const std::string before = RandomRecords(12, 71);
        ASSERT_TRUE(AsUser(Nobody, [&] { return PutFile(mwork + "/FAREA.DAT", before, 0600); }));

        const RunOutcome run = RunConfig(ConfigText({"C:\\" + board, "on", "2", "5"}));
        ASSERT_EQ(run.exit.status, 0) << run.raw;
        struct stat backup {};
        ASSERT_EQ(::lstat((mwork + "/FAREA.001").c_str(), &backup), 0);
        EXPECT_EQ(backup.st_uid, Nobody);
        EXPECT_EQ(backup.st_gid, Nobody);
        EXPECT_EQ(backup.st_mode & 07777, 0600u);

        // The operator undoes the run.
        EXPECT_TRUE(
            ExitsWellAsNobody(mwork, {programs.interpreter, "/C", "COPY FAREA.001 FAREA.DAT"}))
            << "the operator cannot restore the backup";
        EXPECT_TRUE(HoldsBytes(ReadWholeFile(mwork + "/FAREA.DAT"), before));
        EXPECT_EQ(FactsOf(mwork + "/FAREA.DAT").owner, Nobody);
    }
}

// The new FAREA.001 takes the old one's permission bits, owner and group, whoever copies and
// whoever runs: the interpreter's COPY makes a new file (the old one is moved aside first),
// which would otherwise get the data file's wider bits less the umask.
TEST_F(FaultBackupOwnerTest, NewBackupKeepsTheOldBackupsBitsAndOwner) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "runs as the board's user and as root need root";
    if (const std::string why = WhyNobodyCannotEnter(dir_.path()); !why.empty())
        GTEST_SKIP() << why;
    const ProgramsForNobody programs = CopyProgramsForNobody(dir_.path());
    ASSERT_EQ(programs.error, "");
    struct Case {
        uid_t runner;
        mode_t mode;
        gid_t group;  // of the old backup
    };
    const Case cases[] = {
        {Nobody, 0600, Nobody},
        {Nobody, 0640, Nobody},
        {0, 0600, Nobody},
        {0, 0640, ThirdUser},  // a group the board's user is no member of: root gives it
    };
    int made = 0;
    for (const Case& c : cases) {
        for (const bool ownCopy : {false, true}) {
            SCOPED_TRACE(std::string(c.runner == 0 ? "root" : "the board's user") + ", mode " +
                         (c.mode == 0600 ? "0600" : "0640") +
                         (ownCopy ? ", own copy" : ", interpreter"));
            const std::string board = ownCopy ? std::string(57, 'W') : "B" + std::to_string(++made);
            const std::string mwork = dir_.File(board) + "/MWORK";
            std::filesystem::create_directories(mwork);
            ASSERT_EQ(::chown(dir_.File(board).c_str(), Nobody, Nobody), 0);
            ASSERT_EQ(::chown(mwork.c_str(), Nobody, Nobody), 0);
            const std::string before = RandomRecords(12, 71);
            ASSERT_TRUE(
                AsUser(Nobody, [&] { return PutFile(mwork + "/FAREA.DAT", before, 0644); }));
            ASSERT_TRUE(
                AsUser(Nobody, [&] { return PutFile(mwork + "/FAREA.001", "old", c.mode); }));
            ASSERT_EQ(::chown((mwork + "/FAREA.001").c_str(), Nobody, c.group), 0);
            WriteFile(dir_.File("RUN.CFG"), ConfigText({"C:\\" + board, "on", "2", "5"}));

            const PlainRun run = RunAs(c.runner, programs.areaflag, programs.interpreter,
                                       dir_.path(), "C:\\RUN.CFG", dir_.File("errors"));
            ASSERT_EQ(run.status, 0) << run.errors;
            EXPECT_EQ(run.errors.find("note:"), std::string::npos) << run.errors;
            struct stat backup {};
            ASSERT_EQ(::lstat((mwork + "/FAREA.001").c_str(), &backup), 0);
            EXPECT_TRUE(HoldsBytes(ReadWholeFile(mwork + "/FAREA.001"), before));
            EXPECT_EQ(backup.st_mode & 07777, c.mode);
            EXPECT_EQ(backup.st_uid, Nobody);
            EXPECT_EQ(backup.st_gid, c.group);
            std::filesystem::remove_all(dir_.File(board));
        }
    }
}

// The board's user cannot give the backup a group it is no member of: the backup is then
// for its owner alone, and the words after the run say what it could not keep.
TEST_F(FaultBackupOwnerTest, OwnerThatCannotBeGivenNarrowsTheBackupToItsOwner) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "an old backup of another group needs root";
    if (const std::string why = WhyNobodyCannotEnter(dir_.path()); !why.empty())
        GTEST_SKIP() << why;
    const ProgramsForNobody programs = CopyProgramsForNobody(dir_.path());
    ASSERT_EQ(programs.error, "");
    ASSERT_EQ(::chown(board_.c_str(), Nobody, Nobody), 0);
    ASSERT_EQ(::chown(mwork_.c_str(), Nobody, Nobody), 0);
    const std::string before = RandomRecords(12, 73);
    ASSERT_TRUE(AsUser(Nobody, [&] { return PutFile(dataFile_, before, 0644); }));
    ASSERT_TRUE(AsUser(Nobody, [&] { return PutFile(backupFile_, "old", 0640); }));
    ASSERT_EQ(::chown(backupFile_.c_str(), Nobody, ThirdUser), 0);
    WriteFile(dir_.File("RUN.CFG"), ConfigText({"C:\\BBS", "on", "2", "5"}));

    const PlainRun run = RunAs(Nobody, programs.areaflag, programs.interpreter, dir_.path(),
                               "C:\\RUN.CFG", dir_.File("errors"));
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("areaflag: note: " + backupFile_ +
                              " could not be given the old backup's owner (user 65534, group 1): "
                              "not permitted, so it has mode 0600, for its owner alone\n"),
              std::string::npos)
        << run.errors;
    EXPECT_TRUE(HoldsBytes(Backup(), before));
    EXPECT_EQ(FactsOf(backupFile_).permissions, 0600u);
    EXPECT_EQ(FactsOf(backupFile_).owner, Nobody);
}

}  // namespace
}  // namespace areaflag::testing
