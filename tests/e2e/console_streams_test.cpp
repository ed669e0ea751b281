// Where the program's messages go: the terminal, never standard output; plain lines on
// standard error without a terminal, and plain lines on a terminal that takes no
// sequences.
#include <gtest/gtest.h>

#include <string>

#include "e2e/console_probe.h"

namespace areaflag::testing {
namespace {

// A short run with every kind of output: texts, numbers, empty lines, a clear, a command
// and a failure report.
SessionOptions ShortRun(const std::string& interpreter) {
    SessionOptions options = ProbeOptions(
        {"clear", "text:Backing up FAREA.DAT to FAREA.001", "endline", "endline", "endline",
         "run:COPY a b", "text:Processing File Area #", "number:5", "endline", "fail:61:65540"});
    options.environment["COMSPEC"] = interpreter;
    return options;
}

const char kPlainLines[] =
    "Backing up FAREA.DAT to FAREA.001\n"
    "\n"
    "\n"
    "Processing File Area # 5 \n"
    "\n"
    "Error 61 at pgm-ctr: 65540\n";

TEST(ConsoleStreams, StandardOutputRedirectedGetsNoneOfTheProgramsMessages) {
    TempDir dir;
    SessionOptions options = ShortRun(WriteRecordingInterpreter(dir));
    options.stdoutPath = dir.File("stdout.txt");
    TerminalSession s(std::move(options));
    ASSERT_TRUE(s.Start());
    const ExitResult result = s.Wait();
    EXPECT_EQ(result.status, 61);
    // Only the interpreter's own output lands in the file.
    EXPECT_EQ(ReadWholeFile(dir.File("stdout.txt")), "interpreter output line\n");
    EXPECT_EQ(s.Row(1), "Backing up FAREA.DAT to FAREA.001");
    EXPECT_EQ(s.Row(4), "Processing File Area # 5");
    EXPECT_EQ(s.Row(6), "Error 61 at pgm-ctr: 65540");
}

TEST(ConsoleStreams, WithoutATerminalMessagesArePlainLinesOnStandardError) {
    TempDir dir;
    SessionOptions options = ShortRun(WriteRecordingInterpreter(dir));
    options.noControllingTerminal = true;
    TerminalSession s(std::move(options));
    ASSERT_TRUE(s.Start());
    const ExitResult result = s.Wait();
    EXPECT_EQ(result.status, 61);
    EXPECT_EQ(s.ErrorOutput(), kPlainLines);
    // The interpreter writes to the standard output it was given; the program does not.
    EXPECT_EQ(s.StandardOutput(), "interpreter output line\n");
}

TEST(ConsoleStreams, TerminalWithoutSequencesGetsPlainLines) {
    TempDir dir;
    for (const std::optional<std::string>& term :
         {std::optional<std::string>("dumb"), std::optional<std::string>()}) {
        SCOPED_TRACE(term.value_or("TERM unset"));
        SessionOptions options = ShortRun(WriteRecordingInterpreter(dir));
        options.environment["TERM"] = term;
        TerminalSession s(std::move(options));
        ASSERT_TRUE(s.Start());
        const ExitResult result = s.Wait();
        EXPECT_EQ(result.status, 61);
        // The terminal turns each line end into CR LF; otherwise the bytes are the lines.
        std::string lines = kPlainLines;
        lines.insert(lines.find("Processing"), "interpreter output line\n");
        std::string expected;
        for (const char c : lines) {
            if (c == '\n')
                expected += '\r';
            expected += c;
        }
        EXPECT_EQ(s.RawOutput(), expected);
    }
}

TEST(ConsoleStreams, ClosedErrorStreamDoesNotStopTheRun) {
    // Standard error is a pipe whose reader has gone: the writes fail, the run goes on to
    // its own end.
    TempDir dir;
    const std::string script = dir.File("closed-stderr");
    WriteFile(script,
              "#!/bin/sh\n"
              "rcfile=$1; shift\n"
              "( \"$@\" 2>&1 >/dev/null; echo $? > \"$rcfile\" ) | true\n",
              true);
    SessionOptions options;
    options.argv = {script,  dir.File("rc"), AREAFLAG_CONSOLE_PROBE,
                    "clear", "rep:300000:x", "end:3"};
    options.noControllingTerminal = true;
    TerminalSession s(std::move(options));
    ASSERT_TRUE(s.Start());
    EXPECT_EQ(s.Wait().status, 0);
    EXPECT_EQ(ReadWholeFile(dir.File("rc")), "3\n");
}

}  // namespace
}  // namespace areaflag::testing
