// A command tail that asks about the program: the usage or the version on standard
// output, exit status 0, and nothing else of a run (no screen, no files).
#include <gtest/gtest.h>

#include <sstream>

#include "e2e/board_fixture.h"

namespace areaflag::testing {
namespace {

class HelpTest : public BoardTest {
  protected:
    // areaflag with these arguments in the board's directory, standard output to a file.
    SessionOptions Asking(const std::vector<std::string>& args) {
        SessionOptions options = Options(ConfigText({"C:\\BBS", "on", "5", "7"}));
        options.argv = {AREAFLAG_BIN};
        options.argv.insert(options.argv.end(), args.begin(), args.end());
        options.workingDirectory = dir_.path();
        options.stdoutPath = dir_.File("stdout.txt");
        return options;
    }
    std::string StandardOutput() const {
        return ReadWholeFile(dir_.File("stdout.txt")).value_or("<missing>");
    }
};

TEST_F(HelpTest, HelpWordsPrintTheUsageAndTouchNothingElse) {
    const std::string before = RandomRecords(12);
    WriteData(before);
    std::string usage;
    // cmd.exe leaves a blank before "|" or ">" in the tail: blanks at the ends aside.
    for (const char* word : {"--help", "-h", "-?", "/?", "/? ", "  --help  "}) {
        SCOPED_TRACE(word);
        const RunOutcome run = Run(Asking({word}));
        EXPECT_TRUE(run.exit.exited);
        EXPECT_EQ(run.exit.status, 0);
        // Not a byte on the terminal: the screen is neither cleared nor drawn.
        EXPECT_EQ(run.raw, "");
        if (usage.empty())
            usage = StandardOutput();
        EXPECT_EQ(StandardOutput(), usage);
    }
    EXPECT_EQ(Data(), before);
    EXPECT_FALSE(Backup().has_value());

    // The usage: the command line, the configuration file with an example, the
    // environment, the exit statuses and the manual page, in whole lines that fit the
    // screen.
    EXPECT_EQ(usage.rfind("Usage: areaflag [-q | --quiet] CONFIG-FILE\n", 0), 0u) << usage;
    for (const char* part : {"  C:\\BBS ", "  ON ", "  5 ", "  7 ", "COMSPEC",
                             "AREAFLAG_DRIVE_<letter>", "AREAFLAG_BACKUPS ", "1 to 9, 1 when unset",
                             "AREAFLAG_LOCK_WAIT ", "0 (not at all) to 86400, 30 when unset",
                             "-q, --quiet", "Exit status: 0", "See areaflag(1).\n"})
        EXPECT_NE(usage.find(part), std::string::npos) << part << " in\n" << usage;
    ASSERT_EQ(usage.back(), '\n');
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LT(line.size(), 80u) << line;
}

TEST_F(HelpTest, VersionPrintsTheProjectVersion) {
    const RunOutcome run = Run(Asking({"--version"}));
    EXPECT_EQ(run.exit.status, 0);
    EXPECT_EQ(run.raw, "");
    EXPECT_EQ(StandardOutput(),
              "areaflag " AREAFLAG_VERSION
              "\n"
              "Copyright (c) 2026 the areaflag authors.\n"
              "License MIT: see /usr/share/doc/areaflag/copyright or the source's "
              "LICENSE.\n"
              "This is free software: you are free to change and "
              "redistribute it.\n"
              "There is NO WARRANTY, to the extent permitted by law.\n");
}

TEST_F(HelpTest, EveryOtherTailNamesTheConfigurationFile) {
    // Each is looked for as a file, as any name is: none of these exists, and "?" is no
    // part of a file name.
    struct Case {
        std::vector<std::string> args;
        int failure;
    };
    const Case cases[] = {
        {{"--HELP"}, 53},   {{"-help"}, 53}, {{"--help", "x"}, 53},
        {{"--help\t"}, 53}, {{"-x"}, 53},    {{"--version", "1"}, 53},
        {{"./--help"}, 53}, {{"/?x"}, 64},   {{"-?", "-?"}, 64},
    };
    for (const Case& c : cases) {
        const RunOutcome run = Run(Asking(c.args));
        const std::string report = "Error " + std::to_string(c.failure) + " at pgm-ctr: 1";
        EXPECT_EQ(run.exit.status, c.failure) << c.args[0];
        EXPECT_EQ(UsedRows(run), (std::vector<std::string>{"", report})) << c.args[0];
        EXPECT_EQ(StandardOutput(), "") << c.args[0];
    }

    // A configuration file that is named like an option is run like any other, and one
    // named like a help word is reached through its directory.
    for (const char* name : {"-x", "--help"}) {
        const std::string before = RandomRecords(12);
        WriteData(before);
        WriteFile(dir_.File(name), ConfigText({"C:\\BBS", "on", "5", "7"}));
        const std::string tail = name[1] == 'x' ? std::string(name) : "./" + std::string(name);
        const RunOutcome run = Run(Asking({tail}));
        EXPECT_EQ(run.exit.status, 0) << tail;
        EXPECT_EQ(UsedRows(run).at(0), "Backing up FAREA.DAT to FAREA.001") << tail;
        EXPECT_EQ(Data(), WithBit4(before, 5, 7, true)) << tail;
    }
}

}  // namespace
}  // namespace areaflag::testing
