// RunCommand through the real terminal path: the interpreter named by COMSPEC, what it
// is handed, where the program's output goes on afterwards, and its failures.
#include <gtest/gtest.h>

#include <string>

#include "e2e/console_probe.h"

namespace areaflag::testing {
namespace {

// Each test runs the console probe in a pseudo-terminal, with COMSPEC naming a small shell script
// or a path that cannot be run. ProbeOptions leaves COMSPEC unset, so a test has to set it before
// the session starts. The recording script logs its arguments to argv.log in the test's TempDir
// and prints one line, and the tests then compare that log, the screen rows and the probe's exit
// status. Most go through EndingOf, which waits for the end; the break key test drives its
// TerminalSession itself because it must type while the interpreter runs.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST(ConsoleCommand, InterpreterGetsSlashCAndTheCommand) {
    TempDir dir;
    const std::string interpreter = WriteRecordingInterpreter(dir);
    SessionOptions options = ProbeOptions({"clear", "run:COPY a b"});
    // Leading blanks of the value are skipped.
    options.environment["COMSPEC"] = "   " + interpreter;
    FinishedRun run = EndingOf(std::move(options));
    EXPECT_EQ(run.result.status, 0);
    // The script logs one argument per line, so "COPY a b" on a single line shows that the command
    // arrived as one argument, not split at its blanks.
    EXPECT_EQ(ReadWholeFile(dir.File("argv.log")), Lines({"/C", "COPY a b"}));
}

TEST(ConsoleCommand, OnlyTheFirst124CharactersArePassed) {
    TempDir dir;
    const std::string interpreter = WriteRecordingInterpreter(dir);
    const std::string whole = "COPY " + std::string(119, 'a');  // 124 characters
    struct Case {
        std::string command;
        std::string received;
    };
    // At 125 and 424 characters the tail is dropped and the same 124 arrive.
    const Case cases[] = {
        {whole, whole},
        {whole + "b", whole},
        {whole + std::string(300, 'c'), whole},
        {"", ""},  // no arguments at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.size());
        SessionOptions options = ProbeOptions({"run:" + c.command});
        options.environment["COMSPEC"] = interpreter;
        FinishedRun run = EndingOf(std::move(options));
        EXPECT_EQ(run.result.status, 0);
        // The script empties the log before writing to it, so nothing from the previous case
        // remains. For the empty command an empty log therefore also shows that the interpreter
        // did run.
        EXPECT_EQ(ReadWholeFile(dir.File("argv.log")),
                  c.received.empty() ? "" : Lines({"/C", c.received}));
    }
}

TEST(ConsoleCommand, NextOutputStartsWhereTheProgramsOwnOutputStopped) {
    TempDir dir;
    SessionOptions options =
        ProbeOptions({"clear", "text:Backing up FAREA.DAT to FAREA.001", "endline", "endline",
                      "endline", "run:COPY a b", "text:Processing"});
    options.environment["COMSPEC"] = WriteRecordingInterpreter(dir);
    FinishedRun run = EndingOf(std::move(options));
    TerminalSession& s = *run.session;
    EXPECT_EQ(run.result.status, 0);
    EXPECT_EQ(s.Row(1), "Backing up FAREA.DAT to FAREA.001");
    EXPECT_EQ(s.Row(2), "");
    EXPECT_EQ(s.Row(3), "");
    // The interpreter printed from the program's cursor on row 4; the program's next text
    // went to that same place, over it.
    EXPECT_EQ(s.Row(4), "Processingr output line");
    // "Processing" covers the first 10 characters of "interpreter output line" and stops in column
    // 11. Since the row is not empty there, the ending moves the cursor to a fresh line, row 5.
    EXPECT_EQ(s.CursorRow(), 5);
    EXPECT_EQ(s.CursorColumn(), 1);
}

TEST(ConsoleCommand, InterpretersExitStatusIsReturned) {
    TempDir dir;
    const std::string interpreter = WriteRecordingInterpreter(dir);
    for (const std::string& status : {std::string("0"), std::string("3"), std::string("255")}) {
        SessionOptions options = ProbeOptions({"clear", "run:COPY a b", "status"});
        options.environment["COMSPEC"] = interpreter;
        options.environment["INTERPRETER_EXIT"] = status;
        FinishedRun run = EndingOf(std::move(options));
        // The probe ends with 0 whatever the interpreter returned; the interpreter's status is
        // only printed, by the "status" operation.
        EXPECT_EQ(run.result.status, 0);
        // The status is written over the interpreter's line on row 1, so only its own length is
        // compared: 8 characters for "exit 255". The rest of the row still holds the older text.
        EXPECT_EQ(run.session->Row(1).substr(0, 4 + status.size() + 1), "exit " + status);
    }
}

TEST(ConsoleCommand, InterpreterTakesTheBreakKeyItsDefaultWay) {
    TempDir dir;
    const std::string interpreter = dir.File("waiting");
    // With exec, sleep replaces the shell, so the process the program waits for is the one that
    // SIGINT kills.
    WriteFile(interpreter, "#!/bin/sh\necho READY\nexec sleep 30\n", true);
    SessionOptions options = ProbeOptions({"clear", "run:COPY a b", "status", "text:!"});
    options.environment["COMSPEC"] = interpreter;
    TerminalSession s(std::move(options));
    ASSERT_TRUE(s.Start());
    // Waiting for READY makes sure the key arrives while the interpreter is running, not before it
    // has started.
    ASSERT_TRUE(s.WaitForText("READY"));
    EXPECT_TRUE(s.CursorVisible());  // shown while the interpreter runs
    s.SendInput("\x03");             // Ctrl+C reaches every process on the terminal
    const ExitResult result = s.Wait();
    // The interpreter died of SIGINT; the program went on and ended normally.
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    // The "!" comes from the operation after "status", so it shows that the program kept printing
    // after the signal.
    EXPECT_EQ(s.Row(1).substr(0, 9), "signal 2!") << s.ScreenText();
}

TEST(ConsoleCommand, ComspecIsFoundOnlyUnderItsExactName) {
    TempDir dir;
    SessionOptions options = ProbeOptions({"clear", "run:COPY a b"});
    options.rawEnvironment.push_back("Comspec=" + WriteRecordingInterpreter(dir));
    options.rawEnvironment.push_back("comspec=" + WriteRecordingInterpreter(dir));
    FinishedRun run = EndingOf(std::move(options));
    EXPECT_EQ(run.result.status, 5);
    EXPECT_EQ(run.session->Row(2), "Error 5 at pgm-ctr: 7");
    // Creating the log is the script's first step, so a missing file means it never started.
    EXPECT_FALSE(ReadWholeFile(dir.File("argv.log")).has_value()) << "the interpreter ran";
}

TEST(ConsoleCommand, FailuresOfTheCommandAreReportedAfterTheirEmptyRows) {
    TempDir dir;
    const std::string notExecutable = dir.File("plain-file");
    WriteFile(notExecutable, "not a program\n");
    // A comspec of nullopt leaves the variable unset.
    struct Case {
        const char* name;
        std::optional<std::string> comspec;
        const char* report;
    };
    const Case cases[] = {
        {"no COMSPEC", std::nullopt, "Error 5 at pgm-ctr: 7"},
        {"missing interpreter", dir.File("no-such-interpreter"), "Error 53 at pgm-ctr: 7"},
        {"missing directory", dir.File("no-such-dir/interpreter"), "Error 76 at pgm-ctr: 7"},
        {"not executable", notExecutable, "Error 75 at pgm-ctr: 7"},
        {"a directory", dir.path(), "Error 75 at pgm-ctr: 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionOptions options =
            ProbeOptions({"clear", "text:Backing up FAREA.DAT to FAREA.001", "endline", "endline",
                          "endline", "run:COPY a b", "text:not reached"});
        options.environment["COMSPEC"] = c.comspec;
        FinishedRun run = EndingOf(std::move(options));
        TerminalSession& s = *run.session;
        // "Error " is 6 characters long and stoi stops at the blank after the number, so "Error 53
        // at pgm-ctr: 7" gives 53, the expected exit status.
        EXPECT_EQ(run.result.status, std::stoi(std::string(c.report).substr(6)));
        EXPECT_EQ(s.Row(1), "Backing up FAREA.DAT to FAREA.001");
        // Three empty rows: two from the line ends, one from the report's own.
        EXPECT_EQ(s.Row(2), "");
        EXPECT_EQ(s.Row(3), "");
        EXPECT_EQ(s.Row(4), "");
        EXPECT_EQ(s.Row(5), c.report) << s.ScreenText();
        // Passes only if the cursor is both on row 6, just below the report, and visible.
        EXPECT_FALSE(s.CursorRow() != 6 || !s.CursorVisible()) << s.ScreenText();
    }
}

}  // namespace
}  // namespace areaflag::testing
