// A root run on a board that belongs to its operator (here user nobody): the backup is the
// operator's, so the operator can copy it back with areaflag-cmd.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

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

}  // namespace
}  // namespace areaflag::testing
