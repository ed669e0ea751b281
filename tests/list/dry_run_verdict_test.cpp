// The dry run's verdict against the run itself, case by case on the same board: what
// areaflag -n and areaflag-list --config say the run would do is what areaflag then does.
// A stop names the failure report or message the run ends with; "cannot know" is said of
// an interpreter the dry run does not start; a lock held now is told as a wait, which the
// run with a short wait ends in failure 70.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "e2e/fault_support.h"
#include "list/list_fixture.h"
#include "platform/files.h"
#include "platform/locks.h"

namespace areaflag::testing {
namespace {

// Each Case is played on one board by Check: it writes fresh records, puts the case's condition in
// force, then runs areaflag -n, areaflag-list --config and areaflag itself in that order. The
// Verdict decides which exit statuses are expected and how the ending the dry run quotes is
// compared with the lines of the real run. The condition is owned by a Held, so it lasts through
// all three runs and is undone before the next case starts. The second test needs root and renames
// the board at its end, so the cases after the rename pass their own base path.
enum class Verdict { Completes, Stops, CannotKnow, Waits };

// What a case leaves in force until it is over: a lock, a mount.
using Held = std::shared_ptr<void>;

// Cases are filled in declaration order, so one that sets an environment must also spell out a
// prepare that holds nothing. In `environment`, nullopt stands for a variable that is to be unset,
// as in "COMSPEC unset".
struct Case {
    const char* what;
    Verdict verdict;
    std::function<Held()> prepare = [] { return Held(); };
    std::map<std::string, std::optional<std::string>> environment = {};
    std::string basePath = "C:\\BBS";
};

// A write lock of an open file of its own on `length` bytes at `start` (0: to the end and
// beyond), as a board program takes one; given back when the result goes.
Held HoldLock(const std::string& path, off_t start, off_t length) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // The braces zero the whole struct; F_OFD_SETLK refuses a range whose l_pid is not 0.
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = length;
    // A lock of this kind belongs to the open file, not the process, so closing another descriptor
    // of the same file in this test does not drop it. The call does not wait: a conflicting lock
    // makes it fail at once.
    if (::fcntl(fd, F_OFD_SETLK, &range) != 0) {
        ::close(fd);
        return nullptr;
    }
    // A shared_ptr made from a null pointer with a deleter still runs that deleter when the last
    // copy goes. Such a Held compares equal to nullptr even while it holds the lock, so it cannot
    // be tested for success that way.
    return std::shared_ptr<void>(nullptr, [fd](void*) { ::close(fd); });
}

class DryRunVerdictTest : public ListToolTest {
  protected:
    // The case's values go in last and so replace any the options already carry, such as the
    // COMSPEC set by ToolOptions.
    SessionOptions WithCase(SessionOptions options, const Case& c) {
        for (const auto& [name, value] : c.environment)
            options.environment[name] = value;
        return options;
    }

    // The quoted report or message of "(areaflag would end with "...")" in the lines.
    static std::string WouldEndWith(const std::string& err) {
        const std::string marker = "areaflag would end with \"";
        const std::size_t at = err.find(marker);
        if (at == std::string::npos)
            return "";
        const std::size_t from = at + marker.size();
        // From `areaflag would end with "Error 75 at pgm-ctr: 65545")` this gives `Error 75 at
        // pgm-ctr: 65545`, stopping at the next quote.
        return err.substr(from, err.find('"', from) - from);
    }

    void Check(const Case& c) {
        SCOPED_TRACE(c.what);
        const std::string before = RandomRecords(12);
        WriteData(before);
        // The previous case's run may have left a backup here; remove_all takes a file or a
        // directory and accepts that there is none.
        std::filesystem::remove_all(backupFile_);
        const std::string config = ConfigText({c.basePath, "on", "5", "7"});
        WriteFile(dir_.File("RUN.CFG"), config);
        // Prepared only after the data and RUN.CFG are written, since a lock, attribute or mount
        // could hinder that. It is released when Check returns, also when an ASSERT leaves early.
        const Held held = c.prepare();

        SessionOptions dryOptions = WithCase(Options(config), c);
        dryOptions.argv = {AREAFLAG_BIN, "-n", "C:\\RUN.CFG"};
        const ToolRun dry = WithoutTerminal(dryOptions);
        const ToolRun listed =
            WithoutTerminal(WithCase(ToolOptions({"--config", "C:\\RUN.CFG"}), c));
        // Compared before the real run starts, so a change found here can only come from the two
        // rehearsals.
        EXPECT_TRUE(Data() == before) << "the dry run wrote";

        SessionOptions realOptions = WithCase(Options(config), c);
        // Only the real run gets the short wait. The dry run keeps the default, which its expected
        // text gives as 30 s.
        if (c.verdict == Verdict::Waits)
            realOptions.environment["AREAFLAG_LOCK_WAIT"] = "1";
        const ToolRun real = WithoutTerminal(realOptions);
        const std::vector<std::string> realLines = Lines(real.err);
        // The whole line must match; the words inside a longer line do not count.
        const auto realSays = [&](const std::string& line) {
            return std::find(realLines.begin(), realLines.end(), line) != realLines.end();
        };
        switch (c.verdict) {
            case Verdict::Completes:
                EXPECT_EQ(dry.exit.status, 0) << dry.err;
                EXPECT_EQ(listed.exit.status, 0) << listed.err;
                EXPECT_EQ(real.exit.status, 0) << real.err;
                break;
            case Verdict::Stops: {
                EXPECT_EQ(dry.exit.status, 1) << dry.err;
                EXPECT_NE(listed.exit.status, 0) << listed.err;
                // Status 3 is kept for "cannot know", so a certain stop must not be reported with
                // it.
                EXPECT_NE(listed.exit.status, 3) << listed.err;
                EXPECT_NE(real.exit.status, 0) << real.err;
                // The report or message the dry run names is the one the run ends with.
                const std::string end = WouldEndWith(dry.err);
                // An empty ending could match an empty line of the real run, so it must be ruled
                // out first. The ASSERT leaves this Check only, and the caller goes on with the
                // next case.
                ASSERT_NE(end, "") << dry.err;
                EXPECT_TRUE(realSays(end)) << end << "\n" << real.err;
                EXPECT_EQ(WouldEndWith(listed.err), end) << listed.err;
                break;
            }
            case Verdict::CannotKnow: {
                EXPECT_EQ(dry.exit.status, 3) << dry.err;
                EXPECT_EQ(listed.exit.status, 3) << listed.err;
                EXPECT_NE(dry.err.find("which the dry run does not know"), std::string::npos)
                    << dry.err;
                EXPECT_NE(real.exit.status, 0) << real.err;
                // The dry run names this ending only for the event that the program does not copy;
                // the programs used in these cases do not, so the run must reach it.
                EXPECT_TRUE(realSays(WouldEndWith(dry.err))) << dry.err << "\n" << real.err;
                break;
            }
            case Verdict::Waits:
                EXPECT_EQ(dry.exit.status, 0) << dry.err;
                EXPECT_EQ(listed.exit.status, 0) << listed.err;
                EXPECT_NE(dry.err.find("held now by another program"), std::string::npos)
                    << dry.err;
                EXPECT_NE(dry.err.find("the run would wait up to 30 s for it"), std::string::npos)
                    << dry.err;
                EXPECT_EQ(real.exit.status, 70) << real.err;
                break;
        }
        // A completed run is left out because setting the flag may rightly change the data.
        if (c.verdict != Verdict::Completes) {
            EXPECT_TRUE(Data() == before) << "a run that did not complete changed the data";
        }
    }
};

TEST_F(DryRunVerdictTest, TheDryRunSaysWhatTheRunDoes) {
    const std::string sh = dir_.File("sh-link");
    std::filesystem::create_symlink("/bin/sh", sh);
    const std::string commandCom = dir_.File("COMMAND.COM");
    // A copy under the interpreter's usual DOS name: the name alone must not make the dry run
    // vouch for the program.
    std::filesystem::copy_file("/bin/sh", commandCom);
    ::chmod(commandCom.c_str(), 0755);
    const auto comspec = [](const std::string& program) {
        return std::map<std::string, std::optional<std::string>>{{"COMSPEC", program}};
    };
    // Check's configuration covers areas 5 to 7. The lock on one record starts at byte 5 * 4096 =
    // 20,480, which is area 6, so the run must meet it in the middle of its range.
    std::vector<Case> cases = {
        {"a good board", Verdict::Completes},
        {"COMSPEC a link to /bin/sh", Verdict::CannotKnow, [] { return Held(); }, comspec(sh)},
        {"COMSPEC a shell copied as COMMAND.COM", Verdict::CannotKnow, [] { return Held(); },
         comspec(commandCom)},
        {"COMSPEC areaflag", Verdict::CannotKnow, [] { return Held(); }, comspec(AREAFLAG_BIN)},
        {"COMSPEC areaflag-list", Verdict::CannotKnow, [] { return Held(); },
         comspec(AREAFLAG_LIST_BIN)},
        {"COMSPEC a directory", Verdict::Stops, [] { return Held(); }, comspec("/tmp")},
        {"COMSPEC missing", Verdict::Stops, [] { return Held(); }, comspec("/no/such/cmd")},
        {"COMSPEC unset", Verdict::Stops, [] { return Held(); }, {{"COMSPEC", std::nullopt}}},
        {"AREAFLAG_BACKUPS=10",
         Verdict::Stops,
         [] { return Held(); },
         {{"AREAFLAG_BACKUPS", "10"}}},
        {"AREAFLAG_BACKUPS=0", Verdict::Stops, [] { return Held(); }, {{"AREAFLAG_BACKUPS", "0"}}},
        {"AREAFLAG_LOCK_WAIT=x",
         Verdict::Stops,
         [] { return Held(); },
         {{"AREAFLAG_LOCK_WAIT", "x"}}},
        {"AREAFLAG_LOCK_WAIT=soon",
         Verdict::Stops,
         [] { return Held(); },
         {{"AREAFLAG_LOCK_WAIT", "soon"}}},
        {"AREAFLAG_BACKUPS=2, a directory at FAREA.002",
         Verdict::Stops,
         [&] {
             ::mkdir((mwork_ + "/FAREA.002").c_str(), 0755);
             // Check clears only FAREA.001 between cases, so this directory has to be removed here
             // or it would still stand in the cases that follow.
             return std::shared_ptr<void>(
                 nullptr, [this](void*) { ::rmdir((mwork_ + "/FAREA.002").c_str()); });
         },
         {{"AREAFLAG_BACKUPS", "2"}}},
        {"AREAFLAG_BACKUPS=3, a directory at FAREA.003",
         Verdict::Stops,
         [&] {
             ::mkdir((mwork_ + "/FAREA.003").c_str(), 0755);
             return std::shared_ptr<void>(
                 nullptr, [this](void*) { ::rmdir((mwork_ + "/FAREA.003").c_str()); });
         },
         {{"AREAFLAG_BACKUPS", "3"}}},
        {"the kept name a link", Verdict::Stops,
         [&] {
             const std::string kept = mwork_ + "/.farea.kept";
             std::filesystem::create_symlink("/etc/passwd", kept);
             // `kept` is captured by value because the local is gone when the deleter runs. unlink
             // removes the link itself and leaves its target alone.
             return std::shared_ptr<void>(nullptr, [kept](void*) { ::unlink(kept.c_str()); });
         }},
        {"FAREA.001 a directory", Verdict::Stops,
         [&] {
             ::mkdir(backupFile_.c_str(), 0755);
             return std::shared_ptr<void>(nullptr, [this](void*) { ::rmdir(backupFile_.c_str()); });
         }},
        {"a record of the range held now", Verdict::Waits,
         [&] { return HoldLock(dataFile_, 5 * 4096, 4096); }},
        {"the whole file held now", Verdict::Waits, [&] { return HoldLock(dataFile_, 0, 0); }},
        {"another run on the board", Verdict::Stops,
         [&]() -> Held {
             auto opened = std::make_shared<platform::FileOpen>(
                 platform::OpenFile(dataFile_, platform::Access::ReadWrite));
             auto runLock = std::make_shared<platform::File>();
             if (opened->refusal != platform::Refusal::None ||
                 platform::TakeRunLock(opened->file, *runLock).refusal != platform::Refusal::None)
                 return nullptr;
             // The pair keeps both the open data file and the run lock alive after the lambda
             // returns; the lock is to stay taken until Check ends.
             return std::make_shared<std::pair<decltype(opened), decltype(runLock)>>(opened,
                                                                                     runLock);
         }},
    };
    for (const char* program :
         {"/usr/bin/cp", "/bin/ls", "/bin/echo", "/usr/bin/env", "/usr/bin/python3"}) {
        // Programs this system does not have are left out, since a missing COMSPEC is a Stops case
        // and not a CannotKnow one.
        if (::access(program, X_OK) == 0)
            cases.push_back(
                {program, Verdict::CannotKnow, [] { return Held(); }, comspec(program)});
    }
    for (const Case& c : cases)
        Check(c);
}

// Faults of the file system that only root can set up: a data file the system keeps from
// change, an MWORK mounted read-only, one too full for the copy, and a base path the
// program copies itself with a FIFO at FAREA.001.
TEST_F(DryRunVerdictTest, TheDryRunMeetsTheFileSystemsRefusalsAsTheRunDoes) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounts and attributes need root";
    std::vector<Case> cases = {
        {"an immutable data file", Verdict::Stops,
         [&]() -> Held {
             if (std::system(("chattr +i '" + dataFile_ + "' 2>/dev/null").c_str()) != 0)
                 return nullptr;
             // The attribute must come off before the next case, whose WriteData has to change
             // this same file.
             return std::shared_ptr<void>(nullptr, [this](void*) {
                 EXPECT_EQ(std::system(("chattr -i '" + dataFile_ + "'").c_str()), 0);
             });
         }},
        {"MWORK read-only", Verdict::Stops,
         [&]() -> Held {
             // MWORK is bound onto itself to become a mount of its own; the read-only remount then
             // affects that mount alone and not the file system beneath it.
             if (::mount(mwork_.c_str(), mwork_.c_str(), nullptr, MS_BIND, nullptr) != 0)
                 return nullptr;
             auto unmount = std::shared_ptr<void>(
                 nullptr, [this](void*) { ::umount2(mwork_.c_str(), MNT_DETACH); });
             ::mount(nullptr, mwork_.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr);
             return unmount;
         }},
        {"MWORK full", Verdict::Stops,
         [&]() -> Held {
             const std::string data = RandomRecords(12);
             auto small = std::make_shared<MountedTmpfs>(mwork_, "64k");
             // The new mount hides the file Check wrote, so the records are written again inside
             // it. They take 12 * 4096 = 49,152 of 65,536 bytes, which leaves at most 16,384 for a
             // copy that needs 49,152.
             WriteData(data);
             return small;
         }},
    };
    for (const Case& c : cases)
        Check(c);

    // The program's own copy, for a base path that an interpreter would not take literally.
    ::rename(board_.c_str(), dir_.File("B+B").c_str());
    // The fixture's paths must follow the rename together, and match the base path given to Check,
    // or the test would prepare one board and run on another.
    board_ = dir_.File("B+B");
    mwork_ = board_ + "/MWORK";
    dataFile_ = mwork_ + "/FAREA.DAT";
    backupFile_ = mwork_ + "/FAREA.001";
    Check({"C:\\B+B, a FIFO at FAREA.001",
           Verdict::Stops,
           [&] {
               ::mkfifo(backupFile_.c_str(), 0644);
               return std::shared_ptr<void>(nullptr,
                                            [this](void*) { ::unlink(backupFile_.c_str()); });
           },
           {},
           "C:\\B+B"});
    // The same path without the FIFO completes, which shows that the stop above came from the FIFO
    // and not from the `+` in the name.
    Check({"C:\\B+B", Verdict::Completes, [] { return Held(); }, {}, "C:\\B+B"});
}

}  // namespace
}  // namespace areaflag::testing
