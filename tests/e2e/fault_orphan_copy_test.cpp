// A run ended by a signal while its interpreter waits to copy, followed at once by a second
// run: whatever the interpreter was doing, no copy of the killed run lands on a board that
// a later run has backed up. The interpreter itself ends with the run; what it started and
// cannot be taken with it keeps the board locked for as long as it lives.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "e2e/fault_support.h"

namespace areaflag::testing {
namespace {

constexpr int Areas = 300;
// How long the interpreter waits before it copies: the copy an orphan would make lands
// this long after it was started.
constexpr char CopierWait[] = "3";
constexpr auto CopierTime = std::chrono::seconds(3);
// How long an ended run's interpreter may take to go: the kernel kills it at once, and the
// limit, well below the copier's wait, only spares a busy machine.
constexpr auto InterpreterEnd = std::chrono::seconds(2);

// Who would make the copy after the wait.
enum class Copier {
    Interpreter,  // the interpreter itself, in the same process (it waits, then execs)
    Child,        // a child the interpreter runs after a sleep of its own (no exec)
    Background,   // a subshell the interpreter leaves running, which sleeps and copies
};

struct Case {
    Copier copier;
    int signal;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    const char* copier = info.param.copier == Copier::Interpreter ? "Interpreter"
                         : info.param.copier == Copier::Child     ? "Child"
                                                                  : "Background";
    return std::string(copier) + (info.param.signal == SIGKILL ? "Killed" : "Terminated");
}

// Whether any process holds `path` open now, read from /proc.
bool AnyProcessHolds(const std::string& path) {
    std::error_code error;
    for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
        std::error_code fdError;
        for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", fdError)) {
            std::error_code linkError;
            if (std::filesystem::read_symlink(fd.path(), linkError) == path && !linkError)
                return true;
        }
    }
    return false;
}

// Whether process `pid` has ended (gone, or a zombie whose files are closed), waited for up
// to `limit`.
bool EndsWithin(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const char state = ProcessState(pid);
        if (state == '?' || state == 'Z' || state == 'X')
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

class FaultOrphanCopyTest : public BoardTest, public ::testing::WithParamInterface<Case> {
  protected:
    // A COMSPEC that writes its process id to the marker file, waits, then has the copy made
    // as `copier` says. Its output goes elsewhere, so that the run's own streams end with it.
    std::string SlowInterpreter(Copier copier) {
        const std::string path = dir_.File("slow-cmd");
        const std::string marker = "exec >/dev/null 2>&1\necho $$ > '" + marker_ + ".new' && mv '" +
                                   marker_ + ".new' '" + marker_ + "'\n";
        const std::string copy = "'" AREAFLAG_CMD_BIN "' \"$@\"";
        std::string script;
        switch (copier) {
            case Copier::Interpreter: {
                // bash's read waits in the shell itself, on a FIFO no one writes to.
                const std::string fifo = dir_.File("never-written");
                ::mkfifo(fifo.c_str(), 0600);
                script = "#!/bin/bash\n" + marker + "read -t " + CopierWait + " <> '" + fifo +
                         "'\nexec " + copy + "\n";
                break;
            }
            case Copier::Child:
                script = "#!/bin/sh\n" + marker + "sleep " + CopierWait + "\n" + copy + "\n";
                break;
            case Copier::Background:
                script =
                    "#!/bin/sh\n" + marker + "( sleep " + CopierWait + "; " + copy + " ) &\nwait\n";
                break;
        }
        WriteFile(path, script, true);
        return path;
    }

    std::string Config(bool on) {
        return ConfigText({"C:\\BBS", on ? "on" : "off", "1", std::to_string(Areas)});
    }

    // The interpreter's process id once it has written it.
    pid_t InterpreterPid() const {
        const std::optional<std::string> text = ReadWholeFile(marker_);
        return text.has_value() && !text->empty() ? static_cast<pid_t>(std::stol(*text)) : 0;
    }

    std::string marker_ = dir_.File("interpreter-started");
};

TEST_P(FaultOrphanCopyTest, NoCopyOfAKilledRunLandsAfterIt) {
    const Case c = GetParam();
    const std::string before = RandomRecords(Areas, 41);
    const std::string oldBackup = RandomRecords(2, 42);
    WriteData(before);
    WriteFile(backupFile_, oldBackup);

    // The first run, without a terminal as a scheduled job runs, ended while its
    // interpreter waits to copy.
    SessionOptions options = Options(Config(false));
    options.noControllingTerminal = true;
    options.environment["COMSPEC"] = SlowInterpreter(c.copier);
    TerminalSession first(options);
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(first.WaitUntil([&] { return InterpreterPid() != 0; }));
    const pid_t interpreter = InterpreterPid();
    const auto started = std::chrono::steady_clock::now();
    first.SendSignal(c.signal);
    const ExitResult killed = first.Wait();
    EXPECT_FALSE(killed.exited);
    EXPECT_EQ(killed.signal, c.signal);
    EXPECT_TRUE(EndsWithin(interpreter, InterpreterEnd)) << "the interpreter outlived the run";

    // A second run at once: it backs the board up and changes it, unless something the
    // first run started still lives and holds the board.
    const RunOutcome second = RunConfig(Config(true));
    ASSERT_TRUE(second.exit.exited);
    if (c.copier == Copier::Interpreter) {
        EXPECT_EQ(second.exit.status, 0);
    } else {
        EXPECT_EQ(second.exit.status, 70);
        EXPECT_NE(LastWordsOf(second).find("FAREA.DAT"), std::string::npos) << LastWordsOf(second);
    }
    const std::string afterSecond =
        second.exit.status == 0 ? WithBit4(before, 1, Areas, true) : before;
    EXPECT_TRUE(HoldsBytes(Data(), afterSecond));
    if (second.exit.status == 0) {
        EXPECT_TRUE(HoldsBytes(Backup(), before));
    }

    // After the copier's time, and once nothing holds the data file any more, the board is
    // as the second run left it: a backup it made holds the file before it.
    std::this_thread::sleep_until(started + CopierTime + std::chrono::seconds(1));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (AnyProcessHolds(dataFile_) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(AnyProcessHolds(dataFile_)) << "something the run started lives on";
    EXPECT_TRUE(HoldsBytes(Data(), afterSecond));
    if (second.exit.status == 0) {
        EXPECT_TRUE(HoldsBytes(Backup(), before)) << "a late copy replaced the second run's backup";
    }

    // And the next run backs up the file as it is then.
    const RunOutcome third = RunConfig(Config(false));
    EXPECT_TRUE(third.exit.exited && third.exit.status == 0) << third.exit.status;
    EXPECT_TRUE(HoldsBytes(Backup(), afterSecond));
    EXPECT_TRUE(HoldsBytes(Data(), WithBit4(afterSecond, 1, Areas, false)));
}

INSTANTIATE_TEST_SUITE_P(
    Copiers, FaultOrphanCopyTest,
    ::testing::Values(Case{Copier::Interpreter, SIGTERM}, Case{Copier::Interpreter, SIGKILL},
                      Case{Copier::Child, SIGTERM}, Case{Copier::Child, SIGKILL},
                      Case{Copier::Background, SIGTERM}, Case{Copier::Background, SIGKILL}),
    CaseName);

}  // namespace
}  // namespace areaflag::testing
