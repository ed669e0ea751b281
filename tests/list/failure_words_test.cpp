// The words after a run that did not complete, as each program says them: what was being
// done, on which host path and why, taken from what the failing call knew, and every
// text from a file, the environment or the system shown so that it can neither act on a
// terminal nor pass for other words.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "e2e/fault_support.h"
#include "e2e/other_user.h"
#include "list/list_fixture.h"

namespace areaflag::testing {
namespace {

// Drives areaflag, areaflag-cmd and areaflag-list into failures and compares their messages word
// for word, along with the exit status and often the untouched data file. WordsOf separates
// areaflag's last words from its screen lines, and Interpreter supplies COMSPEC scripts that fail
// in a chosen way. The rehearsal tests run areaflag-list --config first and then areaflag on the
// same board, so that the prediction is held against the real outcome. Some tests need root and
// skip themselves without it.
class FailureWordsTest : public ListToolTest {
  protected:
    // The lines areaflag writes after its screen's lines: its last words and notes.
    static std::vector<std::string> WordsOf(const ToolRun& run) {
        std::vector<std::string> words;
        for (const std::string& line : Lines(run.err)) {
            // rfind with position 0 can match only at the start of the line. Lines of
            // areaflag-list do not pass, as a hyphen follows "areaflag" there.
            if (line.rfind("areaflag: ", 0) == 0)
                words.push_back(line);
        }
        return words;
    }

    // A COMSPEC that runs the given shell lines, then exits with `status`.
    std::string Interpreter(const std::string& name, const std::string& lines) {
        const std::string path = dir_.File(name);
        // The script ends with the status of its last command, so a script that is to fail must
        // say so in its lines, as "exit 3" does.
        WriteFile(path, "#!/bin/sh\n" + lines + "\n", true);
        return path;
    }
};

TEST_F(FailureWordsTest, AreaflagSaysWhatFailedOnWhatAndWhy) {
    const std::string data = RandomRecords(12);
    const std::string mixedCase = dir_.File("Tools");
    std::filesystem::create_directories(mixedCase);
    std::filesystem::copy_file(AREAFLAG_CMD_BIN, mixedCase + "/areaflag-cmd");
    const std::string longName(100, 'd');
    struct Case {
        const char* what;
        std::string config;
        std::optional<std::string> comspec;  // nullopt: the built areaflag-cmd
        std::vector<std::string> words;
        int status;
        const char* name = "C:\\RUN.CFG";
    };
    const std::string openData = "areaflag: cannot open ";
    const Case cases[] = {
        {"no configuration file named",
         "",
         std::nullopt,
         {"areaflag: no configuration file named; usage: areaflag RUN.CFG (areaflag --help)"},
         1,
         ""},
        {"COMSPEC spelt in other letters than the interpreter's directory",
         ConfigText({"C:\\BBS", "on", "5", "7"}),
         dir_.File("TOOLS/AREAFLAG-CMD"),
         {"areaflag: cannot start the command interpreter that COMSPEC names, " +
          dir_.File("TOOLS/AREAFLAG-CMD") + ": no directory " + dir_.File("TOOLS")},
         76},
        {"lines ended by LF alone",
         "C:\\BBS\non\n5\n7\n",
         std::nullopt,
         {"areaflag: cannot read line 2 of " + dir_.File("RUN.CFG") +
          ": the file ends after line 1: its lines end in LF alone, and each must end in CR LF "
          "(unix2dos converts the file)"},
         62},
        {"a quote in line 1 cannot forge the origin",
         ConfigText({"C:\\NO\") (line 1 of RUN.CFG: \"C:\\BBS", "on", "5", "7"}),
         std::nullopt,
         {openData + dir_.File("NO<22>) (line 1 of RUN.CFG: <22>C:/BBS/MWORK/FAREA.DAT") +
          ": no directory " + dir_.File("NO<22>) (line 1 of RUN.CFG: <22>C:") +
          " (line 1 of C:\\RUN.CFG: \"C:\\NO<22>) (line 1 of RUN.CFG: <22>C:\\BBS\")"},
         76},
        {"a literal ^[ is not an ESC",
         ConfigText({"C:\\^[", "on", "5", "7"}),
         std::nullopt,
         {openData + dir_.File("<5E>[/MWORK/FAREA.DAT") + ": no directory " + dir_.File("<5E>[") +
          " (line 1 of C:\\RUN.CFG: \"C:\\<5E>[\")"},
         76},
        {"an ESC is shown as ^[",
         ConfigText({"C:\\\x1b", "on", "5", "7"}),
         std::nullopt,
         {openData + dir_.File("^[/MWORK/FAREA.DAT") + ": no directory " + dir_.File("^[") +
          " (line 1 of C:\\RUN.CFG: \"C:\\^[\")"},
         76},
        {"the interpreter fails the copy",
         ConfigText({"C:\\BBS", "on", "5", "7"}),
         Interpreter("failing", "exit 3"),
         {"areaflag: cannot back up " + dataFile_ + " to " + backupFile_ + ": the interpreter " +
          dir_.File("failing") + " ended with exit status 3"},
         1},
        {"the interpreter copies a part",
         ConfigText({"C:\\BBS", "on", "5", "7"}),
         Interpreter("partial", "head -c 100 \"" + dataFile_ + "\" >\"" + backupFile_ + "\""),
         {"areaflag: cannot back up " + dataFile_ + " to " + backupFile_ +
          ": FAREA.001 is 100 bytes, FAREA.DAT 49,152"},
         1},
        {"the interpreter changes a byte",
         ConfigText({"C:\\BBS", "on", "5", "7"}),
         Interpreter("changing", "cp \"" + dataFile_ + "\" \"" + backupFile_ +
                                     "\" && printf x | dd of=\"" + backupFile_ +
                                     "\" bs=1 seek=8192 conv=notrunc 2>/dev/null"),
         {"areaflag: cannot back up " + dataFile_ + " to " + backupFile_ +
          ": the files differ from byte 8,192 on"},
         1},
        {"numbers that stop early complete the run and are noted",
         ConfigText({"C:\\BBS", "on", "1,000", "2OOO"}),
         std::nullopt,
         // The notes first: the completion line is the last.
         {"areaflag: note: line 3 of C:\\RUN.CFG: \"1,000\" was read as 1: the number ends "
          "before \",000\"",
          "areaflag: note: line 4 of C:\\RUN.CFG: \"2OOO\" was read as 2: the number ends "
          "before \"OOO\"",
          CompletionLine(data, 1, 2, true)},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteData(data);
        ::unlink(backupFile_.c_str());
        SessionOptions options = Options(c.config);
        options.argv = {AREAFLAG_BIN};
        if (*c.name != '\0')
            options.argv.push_back(c.name);
        if (c.comspec)
            options.environment["COMSPEC"] = *c.comspec;
        const ToolRun run = WithoutTerminal(options);
        EXPECT_EQ(run.exit.status, c.status) << run.err;
        EXPECT_EQ(WordsOf(run), c.words) << run.err;
        if (c.status != 0) {
            EXPECT_EQ(Data(), data);
        }
    }

    // A path too long for one line keeps its start and its end, where the missing
    // directory is named; the quoted line says how long it is.
    const ToolRun run = Areaflag(ConfigText({"C:\\" + longName + "\\BBS", "on", "5", "7"}));
    const std::vector<std::string> words = WordsOf(run);
    ASSERT_EQ(words.size(), 1u) << run.err;
    const std::string missing = dir_.File(longName);
    const std::string tail = missing.substr(missing.size() - 40);
    EXPECT_EQ(words[0].rfind(openData + dir_.path().substr(0, 20), 0), 0u) << words[0];
    EXPECT_NE(words[0].find("..."), std::string::npos) << words[0];
    EXPECT_NE(words[0].find(tail + "/BBS/MWORK/FAREA.DAT: no directory "), std::string::npos)
        << words[0];
    EXPECT_NE(words[0].find(tail + " (line 1 of C:\\RUN.CFG: \"C:\\"), std::string::npos)
        << words[0];
    EXPECT_NE(words[0].find(std::string(40, 'd') + "\\BBS\" (107 bytes))"), std::string::npos)
        << words[0];
}

// A data file of more records than a run can number: the words give the records it holds
// and the areas a run reaches, not a count cut to 32,767.
TEST_F(FailureWordsTest, ALargeFileIsToldByItsRecords) {
    WriteData("");
    // Extending an empty file with truncate gives 65,537 records that read as zeros, without
    // writing 256 MiB. The number is 65,536 + 1, so a count kept in 16 bits would come out as 1.
    ASSERT_EQ(::truncate(dataFile_.c_str(), 65537LL * 4096), 0);
    // Area 0 is refused, and that refusal is the message which tells both the number of records
    // and the areas within reach.
    const ToolRun run = Areaflag(ConfigText({"C:\\BBS", "on", "0", "7"}));
    EXPECT_EQ(run.exit.status, 1);
    EXPECT_EQ(WordsOf(run),
              std::vector<std::string>{
                  "areaflag: line 3 of C:\\RUN.CFG: \"0\" gives area 0, but areas "
                  "are numbered from 1; " +
                  dataFile_ + " holds 65,537 records, of which a run reaches areas 1 to 32,767"});
}

// FAREA.DAT a symbolic link of another user's, refused rightly in a root run: the words
// name the link and its owner, whatever it leads to.
TEST_F(FailureWordsTest, AnotherUsersLinkIsNamedAsSuch) {
    // Only root may give a link to another user, which the lchown below does.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a link of another user's needs root to make";
    // The expected words are the same for all three targets, so the answer must come from the link
    // itself. With the FIFO, an open that followed the link could also wait for a partner.
    for (const char* target : {"a directory", "a FIFO", "a file"}) {
        SCOPED_TRACE(target);
        // target[2] is the first letter after "a ", giving target-d, target-F and target-f; the
        // last two differ only in case.
        const std::string aside = dir_.File(std::string("target-") + target[2]);
        const std::string kind = target;
        if (kind == "a directory")
            ASSERT_EQ(::mkdir(aside.c_str(), 0755), 0);
        else if (kind == "a FIFO")
            ASSERT_EQ(::mkfifo(aside.c_str(), 0644), 0);
        else
            WriteFile(aside, RandomRecords(12));
        ::unlink(dataFile_.c_str());
        // symlink does not replace an existing name, hence the unlink before it.
        ASSERT_EQ(::symlink(aside.c_str(), dataFile_.c_str()), 0);
        // lchown changes the owner of the link; chown would follow it and change the target
        // instead.
        ASSERT_EQ(::lchown(dataFile_.c_str(), 65534, 65534), 0);
        const ToolRun run = Areaflag(ConfigText({"C:\\BBS", "on", "5", "7"}));
        EXPECT_EQ(run.exit.status, 75) << run.err;
        EXPECT_EQ(WordsOf(run),
                  std::vector<std::string>{
                      "areaflag: cannot open " + dataFile_ + ": " + dataFile_ +
                      " is a symbolic link of user 65534, which is not followed (only the "
                      "runner's and root's links are) (line 1 of C:\\RUN.CFG: \"C:\\BBS\")"});
    }
}

// areaflag-cmd's error line by the same rule: C1 controls and the characters that turn
// text around never reach the terminal as they are, in either kind of locale.
TEST_F(FailureWordsTest, InterpreterShowsNamesByTheSameRule) {
    struct Case {
        const char* what;
        std::string name;
        const char* lang;
        std::string shown;
    };
    const Case cases[] = {
        {"a CSI of an 8-bit terminal, UTF-8 locale",
         "A\xC2\x9B"
         "2J",
         "C.UTF-8", "A<C2><9B>2J"},
        {"a CSI of an 8-bit terminal, C locale",
         "A\xC2\x9B"
         "2J",
         "C", "A<C2><9B>2J"},
        {"a right-to-left override, UTF-8 locale",
         "A\xE2\x80\xAE"
         "TXT",
         "C.UTF-8", "A<U+202E>TXT"},
        {"a right-to-left override, C locale",
         "A\xE2\x80\xAE"
         "TXT",
         "C", "A<E2><80><AE>TXT"},
        {"a tag character, which draws nothing, UTF-8 locale",
         "A\xF3\xA0\x80\x81"
         "TXT",
         "C.UTF-8", "A<U+E0001>TXT"},
        {"a letter of another alphabet, UTF-8 locale", "\xC3\x84RGER", "C.UTF-8", "\xC3\x84RGER"},
        {"a letter of another alphabet, C locale", "\xC3\x84RGER", "C", "<C3><84>RGER"},
        {"a literal escape", "A^[<EF>", "C.UTF-8", "A<5E>[<3C>EF>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SessionOptions options;
        options.argv = {AREAFLAG_CMD_BIN, "/C", "COPY " + dir_.File(c.name) + " " + dir_.File("B")};
        options.environment["LANG"] = std::string(c.lang);
        options.environment["LC_ALL"] = std::nullopt;
        options.environment["LC_CTYPE"] = std::nullopt;
        const ToolRun run = WithoutTerminal(options);
        EXPECT_EQ(run.exit.status, 1);
        EXPECT_EQ(run.out, "File not found - " + dir_.File(c.shown) + "\n");
    }
}

// The rehearsal meets what the run would meet, and says it in the run's words.
TEST_F(FailureWordsTest, RehearsalTellsWhatTheRunWouldMeet) {
    WriteData(RandomRecords(12));
    WriteFile(dir_.File("RUN.CFG"), ConfigText({"C:\\BBS", "on", "5", "7"}));
    const std::string backupFailed =
        " (areaflag would end with \"Backup of FAREA.DAT to FAREA.001 failed!\")";
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string comspec;
        std::string line;
        int dryStatus;
        int areaflagStatus;
    };
    // A program the dry run does not know is named as the start would reach it.
    const auto cannotKnow = [](const std::string& program) {
        return "areaflag-list: COMSPEC names " + std::filesystem::canonical(program).string() +
               ", which the dry run does not know: whether it copies is found only when the "
               "run proves the backup (areaflag would end with \"Backup of FAREA.DAT to "
               "FAREA.001 failed!\" if it does not)";
    };
    const Case cases[] = {
        {"FAREA.001 a directory", [&] { ::mkdir(backupFile_.c_str(), 0755); }, AREAFLAG_CMD_BIN,
         "areaflag-list: cannot back up " + dataFile_ + " to " + backupFile_ +
             ": a directory, not a file (" + backupFile_ + ")" + backupFailed,
         1, 1},
        {"COMSPEC a shell", [] {}, "/bin/sh", cannotKnow("/bin/sh"), 3, 1},
        {"COMSPEC a program that does nothing", [] {}, "/bin/true", cannotKnow("/bin/true"), 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(backupFile_);
        c.prepare();
        SessionOptions options = ToolOptions({"--config", "C:\\RUN.CFG"});
        options.environment["COMSPEC"] = c.comspec;
        const ToolRun rehearsal = WithoutTerminal(options);
        EXPECT_EQ(rehearsal.exit.status, c.dryStatus);
        EXPECT_EQ(Lines(rehearsal.err).at(0), c.line);
        SessionOptions real = Options(ConfigText({"C:\\BBS", "on", "5", "7"}));
        real.environment["COMSPEC"] = c.comspec;
        EXPECT_EQ(WithoutTerminal(real).exit.status, c.areaflagStatus);
    }
    std::filesystem::remove_all(backupFile_);
}

// Attributes and room that only root can set up: an append-only data file, an immutable
// FAREA.001, a MWORK too small for the copy.
TEST_F(FailureWordsTest, RehearsalTellsOfAttributesAndRoom) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "chattr and a small tmpfs need root";
    const std::string before = RandomRecords(12);
    WriteData(before);
    WriteFile(dir_.File("RUN.CFG"), ConfigText({"C:\\BBS", "on", "5", "7"}));
    if (std::system(("chattr +a '" + dataFile_ + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "this file system keeps no append-only attribute";
    ToolRun rehearsal = Tool({"--config", "C:\\RUN.CFG"});
    ToolRun real = Areaflag(ConfigText({"C:\\BBS", "on", "5", "7"}));
    EXPECT_EQ(std::system(("chattr -a '" + dataFile_ + "'").c_str()), 0);
    EXPECT_EQ(rehearsal.exit.status, 1);
    // In the run's own words: its open falls back to reading only, and the write is refused.
    EXPECT_EQ(rehearsal.err, "areaflag-list: cannot write area 5 of " + dataFile_ +
                                 ": access denied (areaflag would end with \"Error 75 at "
                                 "pgm-ctr: 65545\")\n");
    EXPECT_EQ(real.exit.status, 75) << real.err;
    EXPECT_EQ(Lines(real.err).back(),
              "areaflag: cannot write area 5 of " + dataFile_ + ": access denied");
    EXPECT_EQ(Data(), before);

    WriteFile(backupFile_, "old");
    ASSERT_EQ(std::system(("chattr +i '" + backupFile_ + "'").c_str()), 0);
    rehearsal = Tool({"--config", "C:\\RUN.CFG"});
    real = Areaflag(ConfigText({"C:\\BBS", "on", "5", "7"}));
    EXPECT_EQ(std::system(("chattr -i '" + backupFile_ + "'").c_str()), 0);
    EXPECT_EQ(rehearsal.exit.status, 1);
    EXPECT_EQ(rehearsal.err, "areaflag-list: cannot back up " + dataFile_ + " to " + backupFile_ +
                                 ": the file is immutable (chattr +i) (" + backupFile_ +
                                 ") (areaflag would end with \"Backup of FAREA.DAT to "
                                 "FAREA.001 failed!\")\n");
    EXPECT_EQ(real.exit.status, 1) << real.err;
    EXPECT_EQ(Data(), before);
    std::filesystem::remove(backupFile_);

    // A MWORK of 64 KiB holding a data file of 48 KiB has no room for its copy.
    const MountedTmpfs small(mwork_, "64k");
    if (!small.mounted())
        GTEST_SKIP() << "tmpfs cannot be mounted here";
    WriteData(before);
    rehearsal = Tool({"--config", "C:\\RUN.CFG"});
    real = Areaflag(ConfigText({"C:\\BBS", "on", "5", "7"}));
    EXPECT_EQ(rehearsal.exit.status, 1);
    EXPECT_EQ(rehearsal.err, "areaflag-list: cannot back up " + dataFile_ + " to " + mwork_ +
                                 "/FAREA.001: no room for 49,152 bytes on its file system (" +
                                 mwork_ +
                                 ") (areaflag would end with \"Backup of FAREA.DAT to "
                                 "FAREA.001 failed!\")\n");
    EXPECT_EQ(real.exit.status, 1) << real.err;
    EXPECT_EQ(Data(), before);
}

}  // namespace
}  // namespace areaflag::testing
