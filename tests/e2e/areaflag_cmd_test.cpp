// areaflag-cmd as COMSPEC runs it: "/C" and one command line.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "e2e/fault_support.h"
#include "support/terminal_session.h"

namespace areaflag::testing {
namespace {

struct CmdResult {
    int status = -1;
    std::string out;
};

class AreaflagCmdTest : public ::testing::Test {
  protected:
    // areaflag-cmd with `args`, started through `launcher` (a program that runs its
    // arguments) when one is given.
    CmdResult Cmd(std::vector<std::string> args, const char* launcher = nullptr) {
        SessionOptions options;
        if (launcher != nullptr)
            options.argv.push_back(launcher);
        options.argv.push_back(AREAFLAG_CMD_BIN);
        options.argv.insert(options.argv.end(), args.begin(), args.end());
        options.noControllingTerminal = true;
        options.workingDirectory = dir_.path();
        options.environment["AREAFLAG_DRIVE_C"] = dir_.path();
        options.environment["AREAFLAG_DRIVE_Q"] = std::nullopt;
        TerminalSession session(options);
        CmdResult result;
        if (!session.Start())
            return result;
        const ExitResult exit = session.Wait();
        result.status = exit.exited ? exit.status : -1;
        result.out = session.StandardOutput();
        return result;
    }

    TempDir dir_;
};

TEST_F(AreaflagCmdTest, CopiesBinaryFilesByDosNames) {
    std::string bytes;
    for (int i = 0; i < 70000; ++i)
        bytes += static_cast<char>((i * 7) & 0xFF);
    bytes += std::string("\r\n\x1A\0tail", 9);
    ::mkdir(dir_.File("BBS").c_str(), 0755);
    ::mkdir(dir_.File("BBS/mwork").c_str(), 0755);
    WriteFile(dir_.File("BBS/mwork/farea.dat"), bytes);

    const CmdResult copied =
        Cmd({"/C", "COPY C:\\BBS\\MWORK\\FAREA.DAT C:\\BBS\\MWORK\\farea.001"});
    EXPECT_EQ(copied.status, 0);
    EXPECT_EQ(copied.out, "        1 file(s) copied\n");
    // The source was found whatever its case; the new target is named in upper case, as
    // DOS names a file, in the directory as it is.
    EXPECT_EQ(ReadWholeFile(dir_.File("BBS/mwork/FAREA.001")), bytes);
    EXPECT_FALSE(ReadWholeFile(dir_.File("BBS/mwork/farea.001")).has_value());

    // Copied again under another spelling: the same file is replaced, none is added.
    WriteFile(dir_.File("BBS/mwork/farea.dat"), "again");
    EXPECT_EQ(Cmd({"/C", "COPY C:\\BBS\\MWORK\\FAREA.DAT C:\\BBS\\MWORK\\Farea.001"}).status, 0);
    EXPECT_EQ(ReadWholeFile(dir_.File("BBS/mwork/FAREA.001")), "again");
    EXPECT_FALSE(ReadWholeFile(dir_.File("BBS/mwork/Farea.001")).has_value());
}

// The copy is made in steps, the disk set to work on each step while the next is copied;
// where the kernel offers neither the copy between files nor the early write-out, the
// bytes go through the program's own buffer. Either way the copy is exact, at sizes on
// both sides of a step.
TEST_F(AreaflagCmdTest, CopiesExactlyInStepsWithOrWithoutTheKernelsCopy) {
    std::mt19937 random(20261224);
    const std::size_t sizes[] = {0, 1, 65537, (std::size_t{8} << 20) + 17,
                                 (std::size_t{17} << 20) + 4096};
    struct Way {
        const char* what;
        const char* launcher;
    };
    const Way ways[] = {{"the kernel's copy", nullptr},
                        {"without copy_file_range and sync_file_range", AREAFLAG_NO_KERNEL_COPY}};
    ::mkdir(dir_.File("BBS").c_str(), 0755);
    for (const Way& way : ways) {
        for (const std::size_t size : sizes) {
            SCOPED_TRACE(std::string(way.what) + ", " + std::to_string(size) + " bytes");
            // Random bytes: a step copied twice or to the wrong place cannot match.
            std::string bytes(size, '\0');
            for (char& b : bytes)
                b = static_cast<char>(random() & 0xFF);
            WriteFile(dir_.File("BBS/FAREA.DAT"), bytes);
            const CmdResult copied =
                Cmd({"/C", "COPY C:\\BBS\\FAREA.DAT C:\\BBS\\FAREA.001"}, way.launcher);
            EXPECT_EQ(copied.status, 0);
            EXPECT_EQ(copied.out, "        1 file(s) copied\n");
            EXPECT_TRUE(ReadWholeFile(dir_.File("BBS/FAREA.001")) == bytes);
            EXPECT_EQ(EntriesOf(dir_.File("BBS")).size(), 2u);  // no temporary left
        }
    }
}

TEST_F(AreaflagCmdTest, AcceptsTheCopySwitchesAndSeparateWords) {
    WriteFile(dir_.File("a.dat"), "abc");
    struct Form {
        std::vector<std::string> arguments;
        const char* target;
    };
    const Form forms[] = {
        // A target that does not exist is created in upper case, as DOS names it.
        {{"/C", "copy /b a.dat b1.dat /v"}, "B1.DAT"},
        {{"/C", "COPY /A /B /V /Y /-Y a.dat b2.dat"}, "B2.DAT"},
        {{"/c", "Copy", "a.dat", "b3.dat"}, "B3.DAT"},
        {{"/C", "  COPY   a.dat    b4.dat  "}, "B4.DAT"},
    };
    for (const Form& form : forms) {
        const CmdResult result = Cmd(form.arguments);
        EXPECT_EQ(result.status, 0) << form.arguments.back();
        EXPECT_EQ(ReadWholeFile(dir_.File(form.target)), "abc") << form.arguments.back();
    }
}

TEST_F(AreaflagCmdTest, DoubleQuotedNamesKeepTheirBlanksAsInCmdExe) {
    ::mkdir(dir_.File("My BBS").c_str(), 0755);
    ::mkdir(dir_.File("My BBS/MWORK").c_str(), 0755);
    struct Form {
        std::vector<std::string> arguments;
        const char* target;  // under My BBS/MWORK
    };
    const Form forms[] = {
        {{"/C", R"(COPY "C:\My BBS\MWORK\FAREA.001" "C:\My BBS\MWORK\FAREA.DAT")"}, "FAREA.DAT"},
        // A quote may open and close anywhere in a word; a switch stays a switch.
        {{"/C", R"(copy /b C:\"My BBS"\MWORK\FAREA.001 "C:\My "BBS\MWORK\T2.DAT /y)"}, "T2.DAT"},
        // A quote left open runs to the end of the line, blanks and all.
        {{"/C", R"(COPY "C:\My BBS\MWORK\FAREA.001" "C:\My BBS\MWORK\T 3.DAT)"}, "T 3.DAT"},
        // Words given one by one, as a shell or the Windows C runtime hands them over
        // with the quotes taken out.
        {{"/C", "COPY", "C:\\My BBS\\MWORK\\FAREA.001", "C:\\My BBS\\MWORK\\T4.DAT"}, "T4.DAT"},
    };
    for (const Form& form : forms) {
        WriteFile(dir_.File("My BBS/MWORK/FAREA.001"), std::string("back\0up", 7) + form.target);
        const CmdResult result = Cmd(form.arguments);
        EXPECT_EQ(result.status, 0) << form.arguments.back();
        EXPECT_EQ(result.out, "        1 file(s) copied\n") << form.arguments.back();
        EXPECT_EQ(ReadWholeFile(dir_.File(std::string("My BBS/MWORK/") + form.target)),
                  std::string("back\0up", 7) + form.target)
            << form.arguments.back();
    }
    // Nothing else appeared: no file named with a quote, none cut at a blank.
    std::vector<std::string> names = EntriesOf(dir_.File("My BBS/MWORK"));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"FAREA.001", "FAREA.DAT", "T 3.DAT", "T2.DAT", "T4.DAT"}));
    EXPECT_EQ(EntriesOf(dir_.path()), (std::vector<std::string>{"My BBS"}));

    // A quoted word is a name, never a switch; failures name it without its quotes.
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"/C", R"(COPY "/B" "C:\My BBS\MWORK\FAREA.001")"}, "File not found - /B\n"},
        {{"/C", R"(COPY "C:\My BBS\MWORK\NONE.001" x.dat)"},
         "File not found - C:\\My BBS\\MWORK\\NONE.001\n"},
        {{"/C", R"(COPY "C:\My BBS\MWORK\FAREA.001 C:\My BBS\MWORK\X.DAT")"},
         "The syntax of the command is incorrect.\n"},
    };
    for (const Case& c : cases) {
        const CmdResult result = Cmd(c.args);
        EXPECT_EQ(result.status, 1) << c.args.back();
        EXPECT_EQ(result.out, c.out) << c.args.back();
    }
}

// Words passed one by one (a shell's `COPY "$src" "$dst"`) are names as they stand: a
// quote inside one of them opens no part that runs into the next word.
TEST_F(AreaflagCmdTest, SeparateWordsAreNamesAsTheyStandNeverSplitAgain) {
    // The decoys are what joining and splitting again would name instead.
    WriteFile(dir_.File("A\""), "source");
    WriteFile(dir_.File("A B"), "decoy source");
    WriteFile(dir_.File("C"), "decoy target");
    const CmdResult copied = Cmd({"/C", "COPY", "A\"", "\"B C"});
    EXPECT_EQ(copied.status, 0) << copied.out;
    EXPECT_EQ(copied.out, "        1 file(s) copied\n");
    EXPECT_EQ(ReadWholeFile(dir_.File("\"B C")), "source");
    EXPECT_EQ(ReadWholeFile(dir_.File("C")), "decoy target");
    EXPECT_EQ(ReadWholeFile(dir_.File("A B")), "decoy source");

    // A separate word with blanks is one name; a slash and one letter is still a switch.
    WriteFile(dir_.File("with blank"), "blank");
    EXPECT_EQ(Cmd({"/C", "copy", "/Y", "with blank", "new name", "/b"}).status, 0);
    EXPECT_EQ(ReadWholeFile(dir_.File("NEW NAME")), "blank");
    const CmdResult three = Cmd({"/C", "COPY", "A\"", "x", "y"});
    EXPECT_EQ(three.status, 1);
    EXPECT_EQ(three.out, "The syntax of the command is incorrect.\n");
}

TEST_F(AreaflagCmdTest, EveryFailureIsOneLineAndStatusOne) {
    WriteFile(dir_.File("a.dat"), "abc");
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{}, "Bad command or file name\n"},
        {{"/C"}, "Bad command or file name\n"},
        {{"/C", "DIR"}, "Bad command or file name\n"},
        {{"COPY", "a.dat", "b.dat"}, "Bad command or file name\n"},
        {{"/C", "COPY a.dat"}, "The syntax of the command is incorrect.\n"},
        {{"/C", "COPY a.dat b.dat c.dat"}, "The syntax of the command is incorrect.\n"},
        {{"/C", "COPY /X a.dat b.dat"}, "Invalid switch - /X\n"},
        {{"/C", "COPY missing.dat b.dat"}, "File not found - missing.dat\n"},
        {{"/C", "COPY nodir\\a.dat b.dat"}, "Path not found - nodir\\a.dat\n"},
        {{"/C", "COPY a.dat nodir\\b.dat"}, "Path not found - nodir\\b.dat\n"},
        {{"/C", "COPY Q:\\a.dat b.dat"}, "Invalid drive - Q:\\a.dat\n"},
        {{"/C", "COPY *.dat b.dat"}, "Invalid file name - *.dat\n"},
        {{"/C", "COPY a.dat a.dat"}, "File cannot be copied - a.dat\n"},
        // Control bytes of a name never reach the terminal as they are.
        {{"/C", "COPY x\x1b[2J\ty b.dat"}, "File not found - x^[[2J^Iy\n"},
        {{"/C", "COPY x\xff\xc3\xa9 b.dat"}, "File not found - x<FF>\xc3\xa9\n"},
    };
    for (const Case& c : cases) {
        const CmdResult result = Cmd(c.args);
        EXPECT_EQ(result.status, 1) << c.out;
        EXPECT_EQ(result.out, c.out);
    }
    EXPECT_EQ(ReadWholeFile(dir_.File("a.dat")), "abc");
    EXPECT_FALSE(ReadWholeFile(dir_.File("B.DAT")).has_value());
}

TEST_F(AreaflagCmdTest, HelpAndVersionAnswerOnStandardOutput) {
    const CmdResult usage = Cmd({"--help"});
    EXPECT_EQ(usage.status, 0);
    EXPECT_EQ(usage.out.rfind("Usage: areaflag-cmd /C COPY ", 0), 0u) << usage.out;
    EXPECT_NE(usage.out.find("AREAFLAG_DRIVE_<letter>"), std::string::npos) << usage.out;
    EXPECT_NE(usage.out.find("See areaflag-cmd(1).\n"), std::string::npos) << usage.out;
    for (const char* word : {"-h", "-?", "/?", "/? "}) {
        const CmdResult same = Cmd({word});
        EXPECT_EQ(same.status, 0) << word;
        EXPECT_EQ(same.out, usage.out) << word;
    }
    const CmdResult version = Cmd({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("areaflag-cmd " AREAFLAG_VERSION "\n"
                                "Copyright (c) 2026 the areaflag authors.\n"
                                "License MIT: ",
                                0),
              0u)
        << version.out;

    // Only the whole tail counts: anything more, less or else is no question.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help", "x"}, {"/C", "/?"}, {"--HELP"}, {"-help"}, {"/?x"}, {"--version2"}}) {
        const CmdResult other = Cmd(args);
        EXPECT_EQ(other.status, 1) << args.back();
        EXPECT_EQ(other.out, "Bad command or file name\n") << args.back();
    }
}

TEST_F(AreaflagCmdTest, ClosedStandardOutputOnlyDropsTheLine) {
    // Standard output is a pipe whose reader is gone before the program starts, and
    // SIGPIPE is at its default as a shell would leave it: the copy is made all the same
    // and the exit status is the command's, not a signal's.
    WriteFile(dir_.File("a.dat"), "abc");
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{"/C", "COPY a.dat b.dat"}, 0},
        {{"/C", "COPY missing.dat c.dat"}, 1},
        {{"--help"}, 0},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv{const_cast<char*>(AREAFLAG_CMD_BIN)};
        for (const std::string& arg : c.args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int ends[2];
            if (::pipe(ends) != 0 || ::chdir(dir_.path().c_str()) != 0)
                ::_exit(100);
            ::close(ends[0]);
            ::dup2(ends[1], STDOUT_FILENO);
            ::signal(SIGPIPE, SIG_DFL);
            ::execv(AREAFLAG_CMD_BIN, argv.data());
            ::_exit(101);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status)) << c.args.back() << ": ended by signal "
                                       << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args.back();
    }
    EXPECT_EQ(ReadWholeFile(dir_.File("B.DAT")), "abc");
    EXPECT_FALSE(ReadWholeFile(dir_.File("C.DAT")).has_value());
}

}  // namespace
}  // namespace areaflag::testing
