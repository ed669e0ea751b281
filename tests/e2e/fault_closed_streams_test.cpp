// Programs started with standard input, output or error closed (`<&-`, `>&-`, `2>&-`):
// no file they open may take the place of a closed stream and receive its bytes.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "e2e/board_fixture.h"
#include "e2e/fault_support.h"

namespace areaflag::testing {
namespace {

struct ClosedStreams {
    const char* shell;  // how a shell would start the program
    std::vector<int> fds;
};

const ClosedStreams ClosedCases[] = {
    {"<&-", {0}},
    {">&-", {1}},
    {"2>&-", {2}},
    {"<&- >&- 2>&-", {0, 1, 2}},
};

// Runs `argv` with the given descriptors closed and the environment `env`, in `directory`;
// returns its exit status, or -1 when it did not exit by itself.
int RunClosed(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const std::vector<int>& closed, const std::string& directory) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : env)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // The test's own streams are open in the child until here.
        if (::chdir(directory.c_str()) != 0)
            ::_exit(126);
        for (const int fd : closed)
            ::close(fd);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FaultClosedStreamsTest : public BoardTest {
  protected:
    int RunAreaflag(const std::vector<int>& closed, const std::string& config) {
        WriteFile(dir_.File("RUN.CFG"), config);
        return RunClosed({AREAFLAG_BIN, "C:\\RUN.CFG"},
                         {"AREAFLAG_DRIVE_C=" + dir_.path(),
                          "COMSPEC=" + std::string(AREAFLAG_CMD_BIN), "TERM=xterm", "LANG=C.UTF-8"},
                         closed, dir_.path());
    }
};

TEST_F(FaultClosedStreamsTest, CompleteRunChangesOnlyBit4OfTheRangeAndBacksUpExactly) {
    const std::string before = RandomRecords(12, 41);
    for (const ClosedStreams& c : ClosedCases) {
        SCOPED_TRACE(c.shell);
        WriteData(before);
        ::unlink(backupFile_.c_str());
        EXPECT_EQ(RunAreaflag(c.fds, ConfigText({"C:\\BBS", "on", "3", "9"})), 0);
        EXPECT_TRUE(HoldsBytes(ReadWholeFile(dataFile_), WithBit4(before, 3, 9, true)));
        EXPECT_TRUE(HoldsBytes(Backup(), before));
    }
}

TEST_F(FaultClosedStreamsTest, FailureInTheLoopWritesNothingOutsideTheRange) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    // 100 areas in a sparse file on a tmpfs with room for the backup but not for every
    // record the loop fills in: the run ends with a full disk part way through the range.
    const std::string firstRecord = RandomRecords(1, 42);
    std::string before = firstRecord;
    before.resize(100 * RecordBytes, '\0');
    for (const ClosedStreams& c : ClosedCases) {
        SCOPED_TRACE(c.shell);
        MountedTmpfs tmpfs(mwork_, "512k");
        if (!tmpfs.mounted())
            GTEST_SKIP() << "tmpfs mount refused here";
        const int fd = ::open(dataFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, firstRecord.data(), firstRecord.size(), 0),
                  static_cast<ssize_t>(firstRecord.size()));
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(before.size())), 0);
        ::close(fd);

        EXPECT_EQ(RunAreaflag(c.fds, ConfigText({"C:\\BBS", "on", "2", "100"})), 61);
        const std::string data = Data();
        EXPECT_EQ(BreachOfBit4Rule(data, before, 2, 100), "");
        EXPECT_NE(data, before) << "no area was done before the disk filled";
        EXPECT_TRUE(HoldsBytes(Backup(), before));
    }
}

TEST_F(FaultClosedStreamsTest, InterpreterCopyAndListingKeepTheirFilesWhole) {
    const std::string before = RandomRecords(3, 43);
    const std::string copy = mwork_ + "/FAREA.002";
    for (const ClosedStreams& c : ClosedCases) {
        SCOPED_TRACE(c.shell);
        WriteData(before);
        ::unlink(copy.c_str());
        EXPECT_EQ(
            RunClosed({AREAFLAG_CMD_BIN, "/C", "COPY FAREA.DAT FAREA.002"}, {}, c.fds, mwork_), 0);
        EXPECT_TRUE(HoldsBytes(ReadWholeFile(copy), before));
        EXPECT_EQ(RunClosed({AREAFLAG_LIST_BIN, "FAREA.DAT"}, {}, c.fds, mwork_), 0);
        EXPECT_TRUE(HoldsBytes(ReadWholeFile(dataFile_), before));
    }
}

}  // namespace
}  // namespace areaflag::testing
