// areaflag -n / --dry-run: the dry run of areaflag-list --config in the program itself,
// the same lines in the same order, nothing written and no interpreter started; exit 0
// when the run would complete, 1 when it would not, 3 when it cannot know.
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>

#include "list/list_fixture.h"

namespace areaflag::testing {
namespace {

class DryRunTest : public ListToolTest {
  protected:
    // areaflag with `words` before the configuration's name, no terminal.
    ToolRun DryRun(const std::string& configBytes, const std::string& words = "-n",
                   const std::string& comspec = AREAFLAG_CMD_BIN) {
        SessionOptions options = Options(configBytes);
        options.argv = {AREAFLAG_BIN, words, "C:\\RUN.CFG"};
        options.environment["COMSPEC"] = comspec;
        return WithoutTerminal(options);
    }

    void SetUp() override {
        ListToolTest::SetUp();
        // An interpreter that would leave a mark if anything started it.
        interpreter_ = dir_.File("marking-cmd");
        WriteFile(interpreter_,
                  "#!/bin/sh\ntouch '" + dir_.File("STARTED") + "'\nexec '" +
                      std::string(AREAFLAG_CMD_BIN) + "' \"$@\"\n",
                  true);
    }

    std::string interpreter_;
};

TEST_F(DryRunTest, SaysWhatARunWouldDoAndWritesNothing) {
    const std::string before = WithBit4(WithBit4(RandomRecords(12), 5, 7, false), 6, 6, true);
    WriteData(before);
    for (const char* words : {"-n", "--dry-run"}) {
        SCOPED_TRACE(words);
        const ToolRun run = DryRun(ConfigText({"C:\\BBS", "on", "5", "7"}), words);
        EXPECT_EQ(run.exit.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "areaflag: dry run: areas 5 to 7 of " + dataFile_ +
                               ": bit 4 would be set in 2 areas, 1 set already; backup to " +
                               backupFile_ + "; nothing written\n");
        EXPECT_EQ(Data(), before);
        EXPECT_FALSE(Backup().has_value());
    }
    // An interpreter it does not know is not started to find out: the dry run says it
    // cannot know whether it copies.
    const ToolRun unknown = DryRun(ConfigText({"C:\\BBS", "on", "5", "7"}), "-n", interpreter_);
    EXPECT_EQ(unknown.exit.status, 3) << unknown.err;
    EXPECT_EQ(Lines(unknown.err).at(0),
              "areaflag: COMSPEC names " + interpreter_ +
                  ", which the dry run does not know: whether it copies is found only when the "
                  "run proves the backup (areaflag would end with \"Backup of FAREA.DAT to "
                  "FAREA.001 failed!\" if it does not)");
    EXPECT_NE(::access(dir_.File("STARTED").c_str(), F_OK), 0) << "the interpreter ran";
    EXPECT_EQ(Data(), before);
    // Its name is shown by the one rule: an escape in COMSPEC reaches no terminal.
    const std::string escaping = dir_.File("cmd\x1b]0;owned\x07");
    std::filesystem::copy_file(interpreter_, escaping);
    std::filesystem::permissions(escaping, std::filesystem::perms::owner_all);
    const ToolRun shown = DryRun(ConfigText({"C:\\BBS", "on", "5", "7"}), "-n", escaping);
    EXPECT_EQ(shown.exit.status, 3) << shown.err;
    EXPECT_EQ(shown.err.find('\x1b'), std::string::npos) << shown.err;
    EXPECT_EQ(
        Lines(shown.err).at(0).rfind("areaflag: COMSPEC names " + dir_.File("cmd^[]0;owned^G"), 0),
        0u)
        << shown.err;
    // A file of that name is still reachable.
    WriteFile(dir_.File("--dry-run"), ConfigText({"C:\\BBS", "off", "6", "6"}));
    SessionOptions options = Options(ConfigText({"C:\\BBS", "off", "6", "6"}));
    options.argv = {AREAFLAG_BIN, "./--dry-run"};
    options.workingDirectory = dir_.path();
    EXPECT_EQ(WithoutTerminal(options).exit.status, 0);
    EXPECT_EQ(Data(), WithBit4(before, 6, 6, false));
}

// Whatever the rehearsal finds, the program says it with the same lines as areaflag-list,
// its own lines begun with its own name, and the run itself ends as they say.
TEST_F(DryRunTest, SaysWhatTheRehearsalSays) {
    WriteData(RandomRecords(12));
    struct Case {
        const char* what;
        std::string config;
        std::function<void()> prepare = [] {};
        int runStatus;
    };
    const Case cases[] = {
        {"line 2", ConfigText({"C:\\BBS", "maybe", "5", "7"}), [] {}, 1},
        {"beyond the end", ConfigText({"C:\\BBS", "on", "5", "13"}), [] {}, 1},
        {"three lines", ConfigText({"C:\\BBS", "on", "5"}), [] {}, 62},
        {"no MWORK", ConfigText({"C:\\NOBOARD", "on", "5", "7"}), [] {}, 76},
        {"FAREA.001 a directory", ConfigText({"C:\\BBS", "on", "5", "7"}),
         [&] { ::mkdir(backupFile_.c_str(), 0755); }, 1},
        {"numbers read short", ConfigText({"C:\\BBS", "on", "5 to", "7"}), [] {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::rmdir(backupFile_.c_str());
        ::unlink(backupFile_.c_str());
        c.prepare();
        const ToolRun dry = DryRun(c.config);
        SessionOptions listed = ToolOptions({"--config", "C:\\RUN.CFG"});
        listed.environment["COMSPEC"] = AREAFLAG_CMD_BIN;
        const ToolRun rehearsal = WithoutTerminal(listed);
        EXPECT_EQ(dry.exit.status, c.runStatus == 0 ? 0 : 1) << dry.err;
        // The same lines, but for the program's name and the summary of a run that would
        // complete, which areaflag-list gives as its table.
        std::string expected;
        for (std::string line : Lines(rehearsal.err)) {
            if (line.rfind("areaflag-list: ", 0) == 0)
                line = "areaflag: " + line.substr(15);
            expected += line + "\n";
        }
        std::string said = dry.err;
        if (c.runStatus == 0)
            said = said.substr(0, said.rfind("areaflag: dry run: "));
        EXPECT_EQ(said, expected);
        EXPECT_EQ(WithoutTerminal(Options(c.config)).exit.status, c.runStatus);
    }
    ::rmdir(backupFile_.c_str());
}

}  // namespace
}  // namespace areaflag::testing

namespace areaflag::testing {
namespace {

// Every name under `root` with its type, mode, size, times and bytes.
std::map<std::string, std::string> TreeState(const std::string& root) {
    std::map<std::string, std::string> state;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        std::string line =
            std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " " +
            std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + " " +
            std::to_string(info.st_ctim.tv_sec) + "." + std::to_string(info.st_ctim.tv_nsec);
        if (S_ISREG(info.st_mode))
            line += " " + ReadWholeFile(entry.path().string()).value_or("?");
        state[entry.path().string()] = line;
    }
    return state;
}

// Whatever the dry run meets, it leaves every file, mode and time as it found them, makes
// and removes no name, and starts no program: an interpreter that would leave a mark is
// never run, whether the dry run knows it or not.
TEST_F(DryRunTest, WritesNothingAndStartsNothingWhateverItMeets) {
    WriteData(WithBit4(RandomRecords(12), 5, 7, false));
    WriteFile(backupFile_, "old backup");
    WriteFile(mwork_ + "/FAREA.002", "older backup");
    const std::string marker = dir_.File("STARTED");
    const std::string config = ConfigText({"C:\\BBS", "on", "5", "7"});
    WriteFile(dir_.File("RUN.CFG"), config);
    struct Case {
        const char* what;
        std::string comspec;
        std::map<std::string, std::string> environment;
    };
    const Case cases[] = {
        {"areaflag-cmd, two backups", AREAFLAG_CMD_BIN, {{"AREAFLAG_BACKUPS", "2"}}},
        {"an interpreter it does not know", interpreter_, {}},
        {"a setting that cannot serve", interpreter_, {{"AREAFLAG_BACKUPS", "10"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // (Options writes RUN.CFG: the watch begins after it.)
        SessionOptions options = Options(config);
        options.argv = {AREAFLAG_BIN, "-n", "C:\\RUN.CFG"};
        options.environment["COMSPEC"] = c.comspec;
        for (const auto& [name, value] : c.environment)
            options.environment[name] = value;
        SessionOptions listed = ToolOptions({"--config", "C:\\RUN.CFG"});
        listed.environment["COMSPEC"] = c.comspec;
        for (const auto& [name, value] : c.environment)
            listed.environment[name] = value;
        const auto before = TreeState(dir_.path());
        const ToolRun dry = WithoutTerminal(options);
        EXPECT_NE(dry.exit.status, -1);
        EXPECT_NE(WithoutTerminal(listed).exit.status, -1);
        EXPECT_TRUE(TreeState(dir_.path()) == before) << dry.err;
        EXPECT_NE(::access(marker.c_str(), F_OK), 0) << "the interpreter ran";
    }
    // The same board under a real run changes: the watch sees what a run does.
    SessionOptions real = Options(config);
    const auto before = TreeState(dir_.path());
    EXPECT_EQ(WithoutTerminal(real).exit.status, 0);
    EXPECT_FALSE(TreeState(dir_.path()) == before);
}

}  // namespace
}  // namespace areaflag::testing
