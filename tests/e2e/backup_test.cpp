// The backup before the loop: made through the interpreter named by COMSPEC, or by the
// program's own copy for long base paths; when it fails, no record changes.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "e2e/board_fixture.h"
#include "e2e/fault_support.h"
#include "support/reachable_by_nobody.h"

namespace areaflag::testing {
namespace {

using Rows = std::vector<std::string>;

const std::string BackingUp = "Backing up FAREA.DAT to FAREA.001";
const std::string BackupFailed = "Backup of FAREA.DAT to FAREA.001 failed!";

class BackupTest : public BoardTest {
  protected:
    // An interpreter that logs its arguments one per line, then hands them to areaflag-cmd
    // (or, with `status` set, ends with that status instead).
    std::string LoggingInterpreter(const std::string& tail = "exec \"" AREAFLAG_CMD_BIN
                                                             "\" \"$@\"") {
        const std::string path = dir_.File("logging-interpreter");
        WriteFile(path,
                  "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" + Log() +
                      "\"; done\n" + tail + "\n",
                  true);
        return path;
    }
    std::string Log() const { return dir_.File("interpreter.log"); }

    // Makes C:\<name>\MWORK\FAREA.DAT with 12 random records; returns its contents.
    std::string BoardAt(const std::string& name) {
        const std::string mwork = dir_.File(name) + "/MWORK";
        ::mkdir(dir_.File(name).c_str(), 0755);
        ::mkdir(mwork.c_str(), 0755);
        const std::string bytes = RandomRecords(12, static_cast<std::uint32_t>(name.size()));
        WriteFile(mwork + "/FAREA.DAT", bytes);
        return bytes;
    }
};

TEST_F(BackupTest, InterpreterThatCannotStartIsAFailureBeforeAnythingIsCopied) {
    struct Case {
        const char* what;
        std::optional<std::string> comspec;
        std::string report;
    };
    const Case cases[] = {
        {"no COMSPEC", std::nullopt, "Error 5 at pgm-ctr: 7"},
        {"missing program", dir_.File("no-such-interpreter"), "Error 53 at pgm-ctr: 7"},
        {"missing directory", dir_.File("no-such-dir/cmd"), "Error 76 at pgm-ctr: 7"},
    };
    const std::string before = RandomRecords(12);
    WriteData(before);
    for (const Case& c : cases) {
        SessionOptions options = Options(ConfigText({"C:\\BBS", "on", "5", "7"}));
        options.environment["COMSPEC"] = c.comspec;
        const RunOutcome run = Run(options);
        EXPECT_EQ(run.exit.status, std::stoi(c.report.substr(6))) << c.what;
        // Three empty rows: the two of the backup message and the report's own line end.
        EXPECT_EQ(UsedRows(run), (Rows{BackingUp, "", "", "", c.report})) << c.what;
        EXPECT_EQ(Data(), before) << c.what;
        EXPECT_FALSE(Backup().has_value()) << c.what;
    }
}

TEST_F(BackupTest, InterpreterThatFailsStopsTheRun) {
    struct Case {
        const char* what;
        std::string tail;
    };
    const Case cases[] = {
        {"exit status 1", "exit 1"},
        {"exit status 255", "exit 255"},
        {"killed by a signal", "kill -KILL $$"},
    };
    const std::string before = RandomRecords(12);
    for (const Case& c : cases) {
        WriteData(before);
        SessionOptions options = Options(ConfigText({"C:\\BBS", "on", "5", "7"}));
        options.environment["COMSPEC"] = LoggingInterpreter(c.tail);
        const RunOutcome run = Run(options);
        EXPECT_EQ(run.exit.status, 1) << c.what;
        // The message goes below the row where the interpreter's output began.
        EXPECT_EQ(UsedRows(run), (Rows{BackingUp, "", "", "", BackupFailed})) << c.what;
        EXPECT_EQ(Data(), before) << c.what;
    }
}

TEST_F(BackupTest, CopyCommandIsBuiltFromTheCleanedBasePath) {
    const std::string before = RandomRecords(12);
    WriteData(before);
    SessionOptions options = Options(ConfigText({"C:\\BBS", "on", "5", "5"}));
    options.environment["COMSPEC"] = "  " + LoggingInterpreter();  // leading blanks skipped
    EXPECT_EQ(Run(options).exit.status, 0);
    EXPECT_EQ(ReadWholeFile(Log()),
              "/C\nCOPY C:\\BBS\\mwork\\farea.dat C:\\BBS\\mwork\\farea.001\n");
    EXPECT_EQ(Backup(), before);
}

TEST_F(BackupTest, BasePathOf43CharactersMakesA124CharacterCommandRunWhole) {
    const std::string name(40, 'L');  // "C:\" and 40 characters
    const std::string before = BoardAt(name);
    SessionOptions options = Options(ConfigText({"C:\\" + name, "on", "5", "7"}));
    options.environment["COMSPEC"] = LoggingInterpreter();
    EXPECT_EQ(Run(options).exit.status, 0);
    const std::string command =
        "COPY C:\\" + name + "\\mwork\\farea.dat C:\\" + name + "\\mwork\\farea.001";
    ASSERT_EQ(command.size(), 124u);
    EXPECT_EQ(ReadWholeFile(Log()), "/C\n" + command + "\n");
    EXPECT_EQ(ReadWholeFile(dir_.File(name) + "/MWORK/FAREA.001"), before);
    EXPECT_EQ(ReadWholeFile(dir_.File(name) + "/MWORK/FAREA.DAT"), WithBit4(before, 5, 7, true));
}

TEST_F(BackupTest, LongBasePathIsCopiedByTheProgramItself) {
    const std::string name(57, 'M');  // a 60-character base path
    const std::string before = BoardAt(name);
    SessionOptions options = Options(ConfigText({"C:\\" + name, "on", "5", "7"}));
    options.environment["COMSPEC"] = LoggingInterpreter();
    const RunOutcome run = Run(options);
    EXPECT_EQ(run.exit.status, 0);
    EXPECT_FALSE(ReadWholeFile(Log()).has_value()) << "the interpreter ran";
    EXPECT_EQ(UsedRows(run)[3], "Processing File Area # 5");
    EXPECT_EQ(ReadWholeFile(dir_.File(name) + "/MWORK/FAREA.001"), before);
    EXPECT_EQ(ReadWholeFile(dir_.File(name) + "/MWORK/FAREA.DAT"), WithBit4(before, 5, 7, true));
}

TEST_F(BackupTest, BasePathThatTheInterpreterWouldSplitOrInterpretIsCopiedByTheProgram) {
    // Pasted unquoted into the command, each of these would be split or read as something
    // else by an interpreter: the program makes the backup itself instead.
    std::vector<std::string> names = {"MY BBS", "%PATH%"};
    for (const char c : std::string(" \t,;=&|<>^()\"%!\x01\n\x1B\x1F\x7F"))
        names.push_back(std::string("B") + c + "X");
    const Rows processed = {BackingUp,
                            "",
                            "",
                            "Processing File Area # 5",
                            "Processing File Area # 6",
                            "Processing File Area # 7"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string before = BoardAt(name);
        SessionOptions options = Options(ConfigText({"C:\\" + name, "on", "5", "7"}));
        options.environment["COMSPEC"] = LoggingInterpreter();
        const RunOutcome run = Run(options);
        EXPECT_EQ(run.exit.status, 0);
        EXPECT_FALSE(ReadWholeFile(Log()).has_value()) << "the interpreter ran";
        EXPECT_EQ(UsedRows(run), processed);
        // Compared whole; the bytes are not shown, as there are many cases.
        EXPECT_TRUE(ReadWholeFile(dir_.File(name) + "/MWORK/FAREA.001") == before)
            << "no backup, or not the data file as it was";
        EXPECT_TRUE(ReadWholeFile(dir_.File(name) + "/MWORK/FAREA.DAT") ==
                    WithBit4(before, 5, 7, true))
            << "the data file is not as processed";
    }

    // Every other byte is taken literally by the interpreter, which still makes the copy.
    for (const std::string name : {"B-X", "B~X", "B\xE9X"}) {
        SCOPED_TRACE(name);
        const std::string before = BoardAt(name);
        SessionOptions options = Options(ConfigText({"C:\\" + name, "on", "5", "7"}));
        options.environment["COMSPEC"] = LoggingInterpreter();
        EXPECT_EQ(Run(options).exit.status, 0);
        EXPECT_EQ(ReadWholeFile(Log()), "/C\nCOPY C:\\" + name + "\\mwork\\farea.dat C:\\" + name +
                                            "\\mwork\\farea.001\n");
        EXPECT_TRUE(ReadWholeFile(dir_.File(name) + "/MWORK/FAREA.001") == before);
        ::unlink(Log().c_str());
    }
}

TEST_F(BackupTest, CommandTooLongToJoinFailsInItsPlaceWhateverTheBasePathHolds) {
    // Empty components make a base path of 9,008 characters that names a short host path:
    // the records are counted, and joining the command then runs past the longest text.
    for (const std::string board : {"MY BBS", "MYBBS"}) {
        SCOPED_TRACE(board);
        const std::string before = BoardAt(board);
        const std::string basePath = "C:" + std::string(9000, '\\') + board;
        const RunOutcome run = RunConfig(ConfigText({basePath, "on", "5", "7"}));
        EXPECT_EQ(run.exit.status, 15);
        EXPECT_EQ(UsedRows(run), (Rows{BackingUp, "", "", "", "Error 15 at pgm-ctr: 6"}));
        EXPECT_TRUE(ReadWholeFile(dir_.File(board) + "/MWORK/FAREA.DAT") == before);
        EXPECT_FALSE(ReadWholeFile(dir_.File(board) + "/MWORK/FAREA.001").has_value());
    }
}

TEST_F(BackupTest, TrailingLineFeedReachesOnlyTheFirstOpen) {
    // Line 1 is C:\BBS and a bare LF: the count opens C:\BBS<LF>\MWORK\FAREA.DAT.
    const std::string config = "C:\\BBS\n\r\non\r\n5\r\n7\r\n";
    const std::string before = RandomRecords(12);
    WriteData(before);
    RunOutcome run = RunConfig(config);
    EXPECT_EQ(run.exit.status, 76);
    EXPECT_EQ(Data(), before);

    // With that directory present, it gives the count; the backup and the loop use the
    // cleaned C:\BBS.
    const std::string counted = BoardAt("BBS\n");
    run = RunConfig(config);
    EXPECT_EQ(run.exit.status, 0);
    EXPECT_EQ(ReadWholeFile(dir_.File("BBS\n") + "/MWORK/FAREA.DAT"), counted);
    EXPECT_FALSE(ReadWholeFile(dir_.File("BBS\n") + "/MWORK/FAREA.001").has_value());
    EXPECT_EQ(Data(), WithBit4(before, 5, 7, true));
    EXPECT_EQ(Backup(), before);
}

TEST_F(BackupTest, TrailingBackslashDoublesTheSeparator) {
    const std::string before = RandomRecords(12);
    WriteData(before);
    SessionOptions options = Options(ConfigText({"C:\\BBS\\", "on", "5", "7"}));
    options.environment["COMSPEC"] = LoggingInterpreter();
    EXPECT_EQ(Run(options).exit.status, 0);
    EXPECT_EQ(ReadWholeFile(Log()),
              "/C\nCOPY C:\\BBS\\\\mwork\\farea.dat C:\\BBS\\\\mwork\\farea.001\n");
    EXPECT_EQ(Data(), WithBit4(before, 5, 7, true));
    EXPECT_EQ(Backup(), before);
}

// A mount over MWORK for one test; unmounted when the test ends, whatever happened.
class MountedMwork {
  public:
    MountedMwork(const std::string& mwork, const char* type, unsigned long flags, const char* data)
        : mwork_(mwork) {
        mounted_ = ::mount(type, mwork.c_str(), type, flags, data) == 0;
    }
    ~MountedMwork() {
        if (mounted_)
            ::umount2(mwork_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

  private:
    std::string mwork_;
    bool mounted_ = false;
};

TEST_F(BackupTest, FullTargetDirectoryKeepsTheOldBackupAndStopsTheRun) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    MountedMwork tmpfs(mwork_, "tmpfs", 0, "size=64k");
    if (!tmpfs.mounted())
        GTEST_SKIP() << "tmpfs mount refused here";
    const std::string before = RandomRecords(12);  // 48 KiB: no room for a second copy
    WriteData(before);
    WriteFile(backupFile_, "the old backup");
    const RunOutcome run = RunConfig(ConfigText({"C:\\BBS", "on", "5", "7"}));
    EXPECT_EQ(run.exit.status, 1);
    EXPECT_EQ(UsedRows(run).at(3).rfind("Insufficient disk space - ", 0), 0u)
        << UsedRows(run).at(3);
    EXPECT_EQ(UsedRows(run).at(4), BackupFailed);
    EXPECT_EQ(Data(), before);
    EXPECT_EQ(Backup(), "the old backup");
    // Nothing but the two files is left behind.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(mwork_)) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 2);
}

TEST_F(BackupTest, ReadOnlyTargetDirectoryKeepsTheOldBackupAndStopsTheRun) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a read-only bind mount needs root";
    const std::string before = RandomRecords(12);
    WriteData(before);
    WriteFile(backupFile_, "the old backup");
    if (::mount(mwork_.c_str(), mwork_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        GTEST_SKIP() << "bind mount refused here";
    }
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{mwork_};
    if (::mount(nullptr, mwork_.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        GTEST_SKIP() << "read-only remount refused here";
    }
    const RunOutcome run = RunConfig(ConfigText({"C:\\BBS", "on", "5", "7"}));
    EXPECT_EQ(run.exit.status, 1);
    EXPECT_EQ(UsedRows(run).at(3).rfind("Write protect error - ", 0), 0u) << UsedRows(run).at(3);
    EXPECT_EQ(UsedRows(run).at(4), BackupFailed);
    EXPECT_EQ(Data(), before);
    EXPECT_EQ(Backup(), "the old backup");
}

TEST_F(BackupTest, OwnCopyThatFailsSaysWhyOnTheRowOfTheInterpretersLine) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs or a read-only bind mount needs root";
    // A blank in the base path: the program copies the file itself.
    const std::string mwork = dir_.File("MY BBS") + "/MWORK";
    ::mkdir(dir_.File("MY BBS").c_str(), 0755);
    ::mkdir(mwork.c_str(), 0755);
    const std::string before = RandomRecords(12);  // 48 KiB: no room for a second copy
    struct Case {
        const char* what;
        std::string reason;
        // Puts the data file in MWORK and the fault over it; false when refused here.
        std::function<bool()> prepare;
    };
    const Case cases[] = {
        {"full tmpfs", "Insufficient disk space - C:\\MY BBS\\mwork\\farea.001",
         [&] {
             if (::mount("tmpfs", mwork.c_str(), "tmpfs", 0, "size=64k") != 0)
                 return false;
             WriteFile(mwork + "/FAREA.DAT", before);
             return true;
         }},
        {"read-only bind mount", "Write protect error - C:\\MY BBS\\mwork\\farea.001",
         [&] {
             WriteFile(mwork + "/FAREA.DAT", before);
             return ::mount(mwork.c_str(), mwork.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                    ::mount(nullptr, mwork.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                            nullptr) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        struct Unmount {
            std::string path;
            ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
        } unmount{mwork};
        if (!c.prepare())
            GTEST_SKIP() << c.what << " refused here";
        const RunOutcome run = RunConfig(ConfigText({"C:\\MY BBS", "on", "5", "7"}));
        EXPECT_EQ(run.exit.status, 1);
        EXPECT_EQ(UsedRows(run), (Rows{BackingUp, "", "", c.reason, BackupFailed})) << run.raw;
        EXPECT_TRUE(HoldsBytes(ReadWholeFile(mwork + "/FAREA.DAT"), before));
    }
}

TEST_F(BackupTest, ReadOnlyDataFileForAnUnprivilegedUser) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "switching to an unprivileged user needs root";
    if (::access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "setpriv is not installed";
    if (const std::string why = WhyNobodyCannotEnter(dir_.path()); !why.empty())
        GTEST_SKIP() << why << " (set TMPDIR to a directory that others may enter)";
    // The build tree may be out of nobody's reach: nobody runs copies of both programs
    // from the board's directory.
    const ProgramsForNobody programs = CopyProgramsForNobody(dir_.path());
    ASSERT_TRUE(programs.error.empty()) << programs.error;
    const std::string& areaflag = programs.areaflag;
    const std::string& interpreter = programs.interpreter;
    const std::string before = RandomRecords(12);
    WriteData(before);
    ::chmod(dataFile_.c_str(), 0444);
    ::chmod(mwork_.c_str(), 0777);  // the backup may be written beside it
    SessionOptions options = Options(ConfigText({"C:\\BBS", "on", "5", "7"}));
    ::chmod(dir_.File("RUN.CFG").c_str(), 0644);
    options.environment["COMSPEC"] = interpreter;
    options.argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                    "--clear-groups",   areaflag,        "C:\\RUN.CFG"};
    const RunOutcome run = Run(options);
    EXPECT_EQ(run.exit.status, 75);
    const Rows rows = UsedRows(run);
    ASSERT_EQ(rows.size(), 6u) << run.raw;
    EXPECT_EQ(rows[3], "Processing File Area # 5");
    EXPECT_EQ(rows[4], "");
    EXPECT_EQ(rows[5].rfind("Error 75 at pgm-ctr: 655", 0), 0u) << rows[5];
    EXPECT_EQ(Data(), before);
    EXPECT_EQ(Backup(), before);
}

}  // namespace
}  // namespace areaflag::testing
