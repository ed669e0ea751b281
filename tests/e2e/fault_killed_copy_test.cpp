// areaflag-cmd's COPY of a large file killed (SIGKILL) at moments spread over the copy and
// its flush: the target is the old file or a complete copy, and no temporary file is left.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <string>

#include "e2e/board_fixture.h"
#include "e2e/fault_support.h"

namespace areaflag::testing {
namespace {

constexpr std::size_t SourceBytes = std::size_t{32} << 20;
constexpr int Trials = 10;
constexpr std::uint32_t MomentSeed = 20260301;

class FaultKilledCopyTest : public BoardTest {
  protected:
    // Waits until the copy `pid` has written `bytes` or more into its temporary file,
    // named or not, or has ended. False after a minute without either.
    bool WaitForCopied(pid_t pid, std::size_t bytes) const {
        return WaitForCopiedBytes(pid, mwork_, bytes, [&] {
            // waitid, not waitpid: only it may look at an ended child and leave it to be
            // reaped (waitpid refuses WNOWAIT, and a copy that ended was never seen).
            siginfo_t info{};
            return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) ==
                       0 &&
                   info.si_pid == pid;
        });
    }
};

TEST_F(FaultKilledCopyTest, KilledCopyLeavesNoTemporaryFile) {
    std::string source(SourceBytes, '\0');
    std::mt19937 random(MomentSeed);
    for (char& b : source)
        b = static_cast<char>(random() & 0xFF);
    WriteData(source);
    const std::string oldBackup = "the old backup";
    int killedMidway = 0;
    for (int trial = 0; trial < Trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial) + " of seed " + std::to_string(MomentSeed));
        WriteFile(backupFile_, oldBackup);
        // Kills spread over the bytes copied, and some once all are (in the flush).
        const std::size_t copied = trial % 3 == 2 ? SourceBytes : random() % SourceBytes;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::chdir(mwork_.c_str()) != 0)
                ::_exit(126);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::execl(AREAFLAG_CMD_BIN, AREAFLAG_CMD_BIN, "/C", "COPY FAREA.DAT FAREA.001",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        EXPECT_TRUE(WaitForCopied(child, copied)) << "the copy never got that far";
        ::kill(child, SIGKILL);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        const bool killed = WIFSIGNALED(status);
        killedMidway += killed ? 1 : 0;
        if (!killed) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const std::optional<std::string> backup = Backup();
        ASSERT_TRUE(backup.has_value()) << "FAREA.001 is gone";
        EXPECT_TRUE(*backup == oldBackup || *backup == source)
            << "FAREA.001 holds " << backup->size() << " bytes of neither";
        EXPECT_EQ(CopyTemporaries(mwork_), std::vector<std::string>{});
        EXPECT_EQ(EntriesOf(mwork_).size(), 2u);
    }
    EXPECT_GE(killedMidway, Trials / 2) << "too few kills landed in the copy";
}

}  // namespace
}  // namespace areaflag::testing
