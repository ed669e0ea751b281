// A disk that fails a directory's flush while the backup is made (an I/O error, as a dying
// disk or a lost network share answers): the flush of MWORK after the old backup is moved or
// linked aside, after the copy puts the new FAREA.001 in place, each in turn, by the
// interpreter's COPY and by the program's own copy. The run must not complete as if the
// names were on the disk, and a run that stops leaves the data file as it was and the old
// backup under FAREA.001 or the kept name, which the next run gives its name back.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/board_fixture.h"
#include "support/temp_dir.h"

namespace areaflag::testing {
namespace {

constexpr char Strace[] = "/usr/bin/strace";
constexpr int Areas = 12;

// Which program's flush fails, and which of its fsync calls it is (counted from 1, as
// strace counts them for each process).
struct FailedFlush {
    bool interpreter = false;
    int call = 0;
};

struct Copier {
    const char* name;
    const char* board;  // a blank in the base path makes the program copy the file itself
};

class DirectoryFlushTest : public BoardTest, public ::testing::WithParamInterface<Copier> {
  protected:
    void SetUp() override {
        BoardTest::SetUp();
        if (::access(Strace, X_OK) != 0)
            GTEST_SKIP() << "strace is not installed";
        mwork_ = dir_.File(GetParam().board) + "/MWORK";
        ::mkdir(dir_.File(GetParam().board).c_str(), 0755);
        ::mkdir(mwork_.c_str(), 0755);
        dataFile_ = mwork_ + "/FAREA.DAT";
        backupFile_ = mwork_ + "/FAREA.001";
        // Area 1 has bit 4 set already, so that a run over it alone changes nothing.
        before_ = WithBit4(WithBit4(RandomRecords(Areas, 29), 5, 7, false), 1, 1, true);
    }

    std::string Config(int last) {
        return ConfigText(
            {std::string("C:\\") + GetParam().board, "on", "1", std::to_string(last)});
    }

    // The board as every case starts: the data file, an old backup of other bytes, nothing
    // else in MWORK.
    void ResetBoard() {
        for (const char* name : {"FAREA.001", "FAREA.002", ".FAREA.KEPT"})
            ::unlink((mwork_ + "/" + name).c_str());
        WriteData(before_);
        WriteFile(backupFile_, OldBackup);
    }

    SessionOptions RunOptions(int backups) {
        SessionOptions options = Options(Config(Areas));
        options.environment["AREAFLAG_BACKUPS"] = std::to_string(backups);
        // A sanitizer's build looks for leaks at the end, which it cannot do under a tracer.
        options.environment["ASAN_OPTIONS"] = "detect_leaks=0";
        options.columns = 300;
        return options;
    }

    // The directory flushes of the backup in a run without a fault: each process's fsync
    // calls of MWORK before the run reads the new FAREA.001 to compare it.
    std::vector<FailedFlush> BackupFlushes(int backups) {
        ResetBoard();
        const std::string trace = dir_.File("flushes.trace");
        SessionOptions options = RunOptions(backups);
        std::vector<std::string> argv = {Strace, "-f",  "-qq", "-y",
                                         "-o",   trace, "-e",  "trace=fsync,pread64"};
        argv.insert(argv.end(), options.argv.begin(), options.argv.end());
        options.argv = argv;
        const RunOutcome outcome = Run(options);
        EXPECT_TRUE(outcome.exit.exited && outcome.exit.status == 0) << outcome.exit.status;
        std::vector<FailedFlush> flushes;
        std::map<std::string, int> calls;
        std::string mainPid;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) {
            const std::string pid = line.substr(0, line.find(' '));
            if (mainPid.empty())
                mainPid = pid;
            if (pid == mainPid && line.find("pread64(") != std::string::npos &&
                line.find("/FAREA.001>") != std::string::npos)
                break;
            if (line.find(" fsync(") == std::string::npos)
                continue;
            const int call = ++calls[pid];
            if (line.find("<" + mwork_ + ">)") != std::string::npos)
                flushes.push_back({pid != mainPid, call});
        }
        return flushes;
    }

    // The run with the `call`th fsync of the program that `flush` names refused with EIO.
    RunOutcome RunWithFailedFlush(const FailedFlush& flush, int backups) {
        SessionOptions options = RunOptions(backups);
        const std::vector<std::string> inject = {
            Strace, "-qq",
            "-o",   "/dev/null",
            "-e",   "trace=fsync",
            "-e",   "inject=fsync:error=EIO:when=" + std::to_string(flush.call)};
        if (flush.interpreter) {
            const std::string wrapper = dir_.File("flush-failing-cmd");
            std::string script = "#!/bin/sh\nexec";
            for (const std::string& part : inject)
                script += " '" + part + "'";
            script += " '" + std::string(AREAFLAG_CMD_BIN) + "' \"$@\"\n";
            WriteFile(wrapper, script, true);
            options.environment["COMSPEC"] = wrapper;
        } else {
            std::vector<std::string> argv = inject;
            argv.insert(argv.end(), options.argv.begin(), options.argv.end());
            options.argv = argv;
        }
        return Run(options);
    }

    static constexpr char OldBackup[] = "the old backup, from before the last good run\r\n";
    std::string before_;
};

TEST_P(DirectoryFlushTest, FailedFlushStopsTheRunAndKeepsTheOldBackup) {
    for (const int backups : {1, 2}) {
        const std::vector<FailedFlush> flushes = BackupFlushes(backups);
        // The old backup moved or linked aside, and the new one put in place.
        ASSERT_GE(flushes.size(), 2u) << "the trace shows too few flushes of " << mwork_;
        for (const FailedFlush& flush : flushes) {
            SCOPED_TRACE(std::string(flush.interpreter ? "the interpreter's" : "areaflag's") +
                         " fsync call " + std::to_string(flush.call) + ", " +
                         std::to_string(backups) + " generation(s)");
            ResetBoard();
            const RunOutcome failed = RunWithFailedFlush(flush, backups);
            EXPECT_FALSE(failed.exit.exited && failed.exit.status == 0)
                << "the run completed although MWORK's flush failed";
            EXPECT_EQ(Data(), before_) << "records changed";
            const std::optional<std::string> backup = Backup();
            const std::optional<std::string> kept = ReadWholeFile(mwork_ + "/.FAREA.KEPT");
            EXPECT_TRUE(backup == OldBackup || kept == OldBackup)
                << "the old backup is under neither FAREA.001 nor .FAREA.KEPT";
            EXPECT_FALSE(ReadWholeFile(mwork_ + "/FAREA.002").has_value())
                << "a generation moved on a run that changed nothing";
            // The next run, which changes nothing, leaves the old backup as FAREA.001.
            const RunOutcome next = RunConfig(Config(1));
            EXPECT_TRUE(next.exit.exited && next.exit.status == 0) << LastWordsOf(next);
            EXPECT_EQ(Backup(), OldBackup);
            EXPECT_FALSE(ReadWholeFile(mwork_ + "/.FAREA.KEPT").has_value());
            EXPECT_EQ(Data(), before_);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Copiers, DirectoryFlushTest,
                         ::testing::Values(Copier{"Interpreter", "BBS"},
                                           Copier{"OwnCopy", "MY BBS"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace areaflag::testing
