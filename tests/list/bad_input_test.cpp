// Bad input to areaflag-list: one line on standard error that names the file, exit
// status 2, nothing on standard output, and never a hang (every session has a deadline).
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "list/list_fixture.h"

namespace areaflag::testing {
namespace {

// Runs areaflag-list on files, area ranges and argument lists that it must refuse, and checks what
// each session leaves on both output streams and as exit status. Two helpers hold the shape of a
// refusal: one expects the file's name as it was given, the other the words of a failed areaflag
// run. Most tests go through Tool; the two that need another user or another standard output build
// SessionOptions and start a TerminalSession themselves. Help and version, which must succeed,
// come last.
class BadInputTest : public ListToolTest {
  protected:
    void ExpectFileError(const std::vector<std::string>& args, const std::string& name,
                         const std::string& what) {
        const ToolRun run = Tool(args);
        EXPECT_FALSE(run.exit.timedOut) << what;
        EXPECT_EQ(run.exit.status, 2) << what;
        EXPECT_EQ(run.out, "") << what;
        EXPECT_EQ(Lines(run.err).size(), 1u) << what << ": " << run.err;
        // rfind from position 0 can match only at the start, so this is a test for the prefix.
        EXPECT_EQ(run.err.rfind("areaflag-list: " + name + ": ", 0), 0u) << what << ": " << run.err;
    }
    // A configuration file or its data file as areaflag's run would name it: what was
    // being done on which host path, and the report the run would end with.
    void ExpectRunError(const std::string& config, const std::string& words,
                        const std::string& what) {
        const ToolRun run = Tool({"--config", config});
        EXPECT_FALSE(run.exit.timedOut) << what;
        EXPECT_EQ(run.exit.status, 2) << what;
        EXPECT_EQ(run.out, "") << what;
        EXPECT_EQ(Lines(run.err).size(), 1u) << what << ": " << run.err;
        EXPECT_EQ(run.err.rfind("areaflag-list: " + words, 0), 0u) << what << ": " << run.err;
        // Looked for anywhere in the line and cut off before the number, because the number
        // depends on the case.
        EXPECT_NE(run.err.find(" (areaflag would end with \"Error "), std::string::npos)
            << what << ": " << run.err;
    }
};

TEST_F(BadInputTest, FilesThatAreNoDataFileInEveryMode) {
    const std::string good = dataFile_;
    WriteData(RandomRecords(3));
    // Opening a FIFO for reading blocks until a writer comes, and none ever does here; a plain
    // blocking open would run into the deadline.
    ASSERT_EQ(::mkfifo(dir_.File("FIFO").c_str(), 0644), 0);
    ::mkdir(dir_.File("DIR").c_str(), 0755);
    WriteFile(dir_.File("EMPTY"), "");
    // One byte less than a record of 4096, so the file is not empty and yet holds no whole area.
    WriteFile(dir_.File("SHORT"), std::string(4095, 'x'));
    struct Case {
        const char* what;
        std::string name;
        std::string asConfiguration;  // the words as a configuration file; "" for none
    };
    const std::string open = "cannot open the configuration file ";
    const Case cases[] = {
        {"missing", dir_.File("ABSENT"), open + dir_.File("ABSENT") + ": no such file"},
        {"missing directory on the way", dir_.File("NODIR/FAREA.DAT"),
         open + dir_.File("NODIR/FAREA.DAT") + ": no directory " + dir_.File("NODIR")},
        {"unmapped drive", "Q:\\BBS\\MWORK\\FAREA.DAT",
         open + "Q:\\BBS\\MWORK\\FAREA.DAT: invalid drive: AREAFLAG_DRIVE_Q is not set to a "
                "directory"},
        {"directory", dir_.File("DIR"), open + dir_.File("DIR") + ": a directory, not a file"},
        {"FIFO without a writer", dir_.File("FIFO"),
         open + dir_.File("FIFO") + ": a FIFO, not a file"},
        {"character device", "/dev/zero", open + "/dev/zero: a device, not a file"},
        {"terminal device", "/dev/tty", open + "/dev/tty: a device, not a file"},
        {"zero bytes", dir_.File("EMPTY"),
         "cannot read line 1 of " + dir_.File("EMPTY") + ": the file is empty"},
        {"shorter than one record", dir_.File("SHORT"), ""},
    };
    // Each name is tried in every role a file can have. The other file of a comparison is the good
    // one, so the error can only be about c.name.
    for (const Case& c : cases) {
        ExpectFileError({c.name}, c.name, std::string(c.what) + ", listed");
        // Areas 1 to 1 are a valid range, which leaves the file as the only thing to refuse.
        ExpectFileError({"--csv", c.name, "1", "1"}, c.name,
                        std::string(c.what) + ", listed as CSV");
        ExpectFileError({"--compare", c.name, good}, c.name, std::string(c.what) + ", as OLD");
        ExpectFileError({"--compare", good, c.name}, c.name, std::string(c.what) + ", as NEW");
        if (!c.asConfiguration.empty())
            ExpectRunError(c.name, c.asConfiguration, std::string(c.what) + ", as configuration");
    }
    // The data file that a configuration names, as a directory and as a FIFO.
    ::unlink(dataFile_.c_str());
    ::mkdir(dataFile_.c_str(), 0755);
    // This part has to follow the loop: good is the same path as dataFile_, and the comparisons
    // above need a regular file there. The configuration says C:\BBS, while the message must give
    // the host path.
    WriteFile(dir_.File("RUN.CFG"), ConfigText({"C:\\BBS", "on", "1", "1"}));
    ExpectRunError("C:\\RUN.CFG", "cannot open " + dataFile_ + ": a directory, not a file",
                   "data file directory");
    ::rmdir(dataFile_.c_str());
    // mkfifo fails on a name that exists, so the directory has to be removed first.
    ASSERT_EQ(::mkfifo(dataFile_.c_str(), 0644), 0);
    ExpectRunError("C:\\RUN.CFG", "cannot open " + dataFile_ + ": a FIFO, not a file",
                   "data file FIFO");
}

TEST_F(BadInputTest, AreasOutsideTheFile) {
    // Three whole records and four bytes more: the tail counts as no area, so area 4 is the first
    // one outside.
    WriteData(RandomRecords(3) + "tail");
    ExpectFileError({dataFile_, "4"}, dataFile_, "FIRST after the last area");
    ExpectFileError({dataFile_, "2", "4"}, dataFile_, "LAST after the last area");
    const ToolRun run = Tool({dataFile_, "4"});
    EXPECT_EQ(run.err, "areaflag-list: " + dataFile_ +
                           ": FIRST (4) is outside the file, which holds 3 areas\n");
}

TEST_F(BadInputTest, UnreadableFileForAnUnprivilegedUser) {
    // Only root can switch to another user, and root itself would be able to read the file
    // whatever its permission bits say.
    if (::geteuid() != 0)
        GTEST_SKIP() << "switching to an unprivileged user needs root";
    if (::access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "setpriv is not installed";
    WriteData(RandomRecords(3));
    ::chmod(dataFile_.c_str(), 0200);
    SessionOptions options = ToolOptions({});
    options.argv = {"/usr/bin/setpriv", "--reuid=65534",   "--regid=65534",
                    "--clear-groups",   AREAFLAG_LIST_BIN, "C:\\BBS\\MWORK\\FAREA.DAT"};
    options.noControllingTerminal = true;
    TerminalSession session(std::move(options));
    ASSERT_TRUE(session.Start());
    EXPECT_EQ(session.Wait().status, 2);
    EXPECT_EQ(session.ErrorOutput(), "areaflag-list: C:\\BBS\\MWORK\\FAREA.DAT: access denied\n");
    EXPECT_EQ(session.StandardOutput(), "");
}

TEST_F(BadInputTest, OutputThatCannotBeWrittenIsNoSuccess) {
    WriteData(RandomRecords(3));
    SessionOptions options = ToolOptions({dataFile_});
    // /dev/full opens normally and fails every write with ENOSPC, so the error appears only when
    // the listing is sent out.
    options.stdoutPath = "/dev/full";
    TerminalSession session(std::move(options));
    ASSERT_TRUE(session.Start());
    EXPECT_EQ(session.Wait().status, 2);
    // Only standard output is redirected here, so the message is looked for on the terminal's
    // screen.
    EXPECT_NE(session.ScreenText().find("areaflag-list: standard output: write error"),
              std::string::npos)
        << session.ScreenText();
}

TEST_F(BadInputTest, UsageErrorsAreOneLineAndExitStatus2) {
    WriteData(RandomRecords(3));
    // The file holds three areas, so 3 and 2 are both inside it and only their order is wrong.
    // 32768 is one more than 32767, the largest area number. The last case puts an escape sequence
    // into an option's name.
    const std::vector<std::string> cases[] = {
        {},
        {"--bogus", dataFile_},
        {dataFile_, "0"},
        {dataFile_, "x"},
        {dataFile_, "32768"},
        {dataFile_, "3", "2"},
        {dataFile_, "1", "2", "3"},
        {"--config"},
        {"--config", "a", "b"},
        {"--compare", dataFile_},
        {"--config", "a", "--compare", "b", "c"},
        {"--bad\x1b[2Joption"},
    };
    for (const std::vector<std::string>& args : cases) {
        const ToolRun run = Tool(args);
        const std::string what = args.empty() ? "no arguments" : args[0] + "...";
        EXPECT_EQ(run.exit.status, 2) << what;
        EXPECT_EQ(run.out, "") << what;
        EXPECT_EQ(Lines(run.err).size(), 1u) << what << ": " << run.err;
        EXPECT_EQ(run.err.rfind("areaflag-list: ", 0), 0u) << run.err;
        // The message may mention the bad option, but the raw escape byte must not reach the
        // terminal, where it would act as a command.
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    }
}

TEST_F(BadInputTest, HelpAndVersion) {
    ToolRun run = Tool({"--version"});
    EXPECT_EQ(run.exit.status, 0);
    // Only the beginning is compared; what follows the licence's name is left open.
    EXPECT_EQ(run.out.rfind(std::string("areaflag-list ") + AREAFLAG_VERSION +
                                "\nCopyright (c) 2026 the areaflag authors.\nLicense MIT: ",
                            0),
              0u)
        << run.out;
    for (const char* help : {"--help", "-h", "-?", "/?", "/? "}) {
        // --bogus alone ends with status 2, so status 0 shows that a help option in front wins
        // over a bad argument behind it.
        run = Tool({help, "--bogus"});
        EXPECT_EQ(run.exit.status, 0) << help;
        EXPECT_EQ(run.out.rfind("Usage: areaflag-list [--csv] [--raw] FILE [FIRST [LAST]]\n", 0),
                  0u);
        EXPECT_EQ(run.err, "");
    }
}

}  // namespace
}  // namespace areaflag::testing
