// The console as a user sees it: the probe's output through a pseudo-terminal, read back
// by a terminal emulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "e2e/console_probe.h"

namespace areaflag::testing {
namespace {

FinishedRun RunProbe(SessionOptions options) {
    return EndingOf(std::move(options));
}

FinishedRun RunProbe(std::initializer_list<std::string> operations) {
    return EndingOf(ProbeOptions(operations));
}

TEST(ConsoleScreen, ClearBlanksTheScreenInLightGreyOnBlack) {
    FinishedRun run =
        RunProbe({"text:left over from before", "endline", "text:more", "clear", "text:ABC"});
    TerminalSession& s = *run.session;
    EXPECT_TRUE(run.result.exited);
    EXPECT_EQ(run.result.status, 0);
    EXPECT_EQ(s.Row(1), "ABC");
    for (int row = 2; row <= 25; ++row)
        EXPECT_EQ(s.Row(row), "") << "row " << row;
    for (const auto& [column, row] : {std::pair{1, 1}, {3, 1}, {40, 12}, {80, 25}}) {
        const CellColour colour = s.ColourAt(column, row);
        EXPECT_EQ(colour.foreground, 7) << column << "," << row;
        EXPECT_EQ(colour.background, 0) << column << "," << row;
    }
}

TEST(ConsoleScreen, TextsAreFittedOntoRows) {
    struct Case {
        const char* name;
        std::vector<std::string> operations;
        std::vector<std::string> rows;  // rows 1.. as expected, the rest empty
        int cursorColumn, cursorRow;    // where the program's cursor stands at the end
    };
    const Case cases[] = {
        {"a 20-character text from column 70 starts a new row",
         {"clear", "col:70", "rep:20:y"},
         {"", std::string(20, 'y')},
         21,
         2},
        {"an 81-character text from column 70 wraps",
         {"clear", "col:70", "rep:81:x"},
         {std::string(69, ' ') + std::string(11, 'x'), std::string(70, 'x')},
         71,
         2},
        {"80 characters and a line end leave an empty row",
         {"clear", "rep:80:z", "endline", "text:next"},
         {std::string(80, 'z'), "", "next"},
         5,
         3},
        {"three line ends leave two empty rows",
         {"clear", "text:Backing up FAREA.DAT to FAREA.001", "endline", "endline", "endline",
          "text:third"},
         {"Backing up FAREA.DAT to FAREA.001", "", "", "third"},
         6,
         4},
        {"numbers in their text form",
         {"clear", "text:Processing File Area #", "number:5", "endline", "number:-7", "number:0"},
         {"Processing File Area # 5", "-7  0"},
         7,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionOptions options = ProbeOptions({});
        options.argv.insert(options.argv.end(), c.operations.begin(), c.operations.end());
        FinishedRun run = RunProbe(std::move(options));
        TerminalSession& s = *run.session;
        EXPECT_EQ(run.result.status, 0);
        for (int row = 1; row <= 25; ++row) {
            const std::string expected =
                row <= static_cast<int>(c.rows.size()) ? c.rows[row - 1] : "";
            EXPECT_EQ(s.Row(row), expected) << "row " << row << "\n" << s.ScreenText();
        }
        // The cursor is shown at the start of a fresh line: below a row that the output
        // stopped in.
        EXPECT_EQ(s.CursorColumn(), 1);
        EXPECT_EQ(s.CursorRow(), c.cursorColumn > 1 ? c.cursorRow + 1 : c.cursorRow);
        EXPECT_TRUE(s.CursorVisible());
    }
}

// Lines printed faster than frames go: the screen ends as a terminal sent every line
// shows it, and each frame costs at most about a screen: its rows moved up by line feeds
// at the bottom and then only the rows that changed, or, past a whole screen, each row's
// cells that differ from what the terminal shows there (a progress line's number).
TEST(ConsoleScreen, LinesFasterThanFramesCostAboutAScreenAFrame) {
    struct Case {
        int before;  // lines before the screen is shown whole
        int after;   // lines after it, to the end
        std::size_t atMost;
        int erases;  // of the whole screen: the clear only
    };
    const Case cases[] = {
        {0, 40, 25 * 30 + 64, 1},   // 16 rows scrolled since the clear: 24 rows
        {20, 10, 30 * 30 + 64, 1},  // the second frame: 6 line feeds, then 10 rows
        {0, 1000, 25 * 30 + 64, 1},
        // 976 rows scrolled: each row's number, after a move to it
        {24, 1000, 25 * 30 + 24 * 14 + 64, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " + " + std::to_string(c.after) + " lines");
        SessionOptions options = ProbeOptions({"clear"});
        const int total = c.before + c.after;
        for (int line = 1; line <= total; ++line) {
            options.argv.push_back("text:Processing File Area # " + std::to_string(line) + " ");
            options.argv.push_back("endline");
            if (line == c.before)
                options.argv.push_back("sleep:40");
        }
        FinishedRun run = RunProbe(std::move(options));
        TerminalSession& s = *run.session;
        EXPECT_EQ(run.result.status, 0);
        // The last 24 lines on rows 1 to 24, row 25 empty.
        for (int row = 1; row <= 24; ++row) {
            const int line = total - 24 + row;
            EXPECT_EQ(s.Row(row), line >= 1 ? "Processing File Area # " + std::to_string(line) : "")
                << "row " << row;
        }
        EXPECT_EQ(s.Row(25), "");
        const std::string& raw = s.RawOutput();
        EXPECT_LE(raw.size(), c.atMost) << raw.size() << " bytes sent";
        std::size_t erases = 0;
        for (std::size_t at = raw.find("\x1b[2J"); at != std::string::npos;
             at = raw.find("\x1b[2J", at + 1))
            ++erases;
        EXPECT_EQ(erases, static_cast<std::size_t>(c.erases));
    }
}

TEST(ConsoleScreen, CursorHiddenWhileRunningAndShownAtTheEnd) {
    TerminalSession s(ProbeOptions({"clear", "text:WORKING", "sleep:1000", "text:DONE"}));
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.WaitForText("WORKING"));
    EXPECT_FALSE(s.CursorVisible());
    const ExitResult result = s.Wait();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(s.Row(1), "WORKINGDONE");
    EXPECT_TRUE(s.CursorVisible());
    EXPECT_EQ(s.CursorColumn(), 1);
    EXPECT_EQ(s.CursorRow(), 2);
}

TEST(ConsoleScreen, BytesShowAsTheirGlyphsAndNeverAsControlCharacters) {
    // NUL, the picture glyphs of 1, 13, 10, 27 and 127, and three of the upper half.
    const std::string hex = "hex:00010D0A1B7FB0DB82";
    {
        SCOPED_TRACE("UTF-8 locale");
        FinishedRun run = RunProbe({"clear", hex, "text:|"});
        EXPECT_EQ(run.session->Row(1), " ☺♪◙←⌂░█é|");
        const std::string& raw = run.session->RawOutput();
        for (const char byte : raw) {
            const auto b = static_cast<unsigned char>(byte);
            EXPECT_TRUE(b >= 32 || b == 0x1b || b == '\r' || b == '\n') << int(b);
        }
    }
    // The character type's locale decides, as the C library takes it from the
    // environment: LC_ALL over LC_CTYPE over LANG; a locale this system does not have
    // counts as plain ASCII.
    struct LocaleCase {
        const char* what;
        std::optional<std::string> lcAll, lcCtype, lang;
        const char* row;
    };
    const LocaleCase cases[] = {
        {"LANG=C", std::nullopt, std::nullopt, "C", " ????????|"},
        {"LC_ALL=C over LANG=C.UTF-8", "C", std::nullopt, "C.UTF-8", " ????????|"},
        {"LC_CTYPE=C.UTF-8 over LANG=C", std::nullopt, "C.UTF-8", "C", " ☺♪◙←⌂░█é|"},
        {"LC_ALL=C.UTF-8 over LC_CTYPE=C", "C.UTF-8", "C", std::nullopt, " ☺♪◙←⌂░█é|"},
        {"a locale that is not installed", std::nullopt, std::nullopt, "xx_XX.UTF-8", " ????????|"},
    };
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.what);
        SessionOptions options = ProbeOptions({"clear", hex, "text:|"});
        options.environment["LC_ALL"] = c.lcAll;
        options.environment["LC_CTYPE"] = c.lcCtype;
        options.environment["LANG"] = c.lang;
        FinishedRun run = RunProbe(std::move(options));
        EXPECT_EQ(run.session->Row(1), c.row);
    }
}

TEST(ConsoleScreen, WindowSizeIsTheTerminals) {
    SessionOptions options = ProbeOptions({"clear", "col:90", "rep:40:w", "endline"});
    options.columns = 132;
    options.rows = 40;
    for (int line = 0; line < 37; ++line)
        options.argv.push_back("endline");
    options.argv.push_back("text:bottom");
    FinishedRun run = RunProbe(std::move(options));
    TerminalSession& s = *run.session;
    EXPECT_EQ(run.result.status, 0);
    // 40 characters from column 90 fit a 132-column row, and 39 rows lie below it.
    EXPECT_EQ(s.Row(1), std::string(89, ' ') + std::string(40, 'w'));
    EXPECT_EQ(s.Row(39), "bottom");
    EXPECT_EQ(s.CursorColumn(), 1);
    EXPECT_EQ(s.CursorRow(), 40);
}

TEST(ConsoleScreen, FailureReportIsExactWithoutALineEnd) {
    FinishedRun run =
        RunProbe({"clear", "text:Processing File Area # 5 ", "endline", "fail:61:65540"});
    TerminalSession& s = *run.session;
    EXPECT_TRUE(run.result.exited);
    EXPECT_EQ(run.result.status, 61);
    EXPECT_EQ(s.Row(1), "Processing File Area # 5");
    EXPECT_EQ(s.Row(2), "");
    EXPECT_EQ(s.Row(3), "Error 61 at pgm-ctr: 65540");
    EXPECT_EQ(s.Row(4), "");
    // The cursor is left at the start of the row below the report, for what follows it.
    EXPECT_EQ(s.CursorRow(), 4);
    EXPECT_EQ(s.CursorColumn(), 1);
    EXPECT_TRUE(s.CursorVisible());
}

TEST(ConsoleScreen, BreakKeysDoNotStopTheRun) {
    TerminalSession s(ProbeOptions({"clear", "text:WORK", "sleep:800", "text:DONE"}));
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.WaitForText("WORK"));
    s.SendInput("\x03");  // Ctrl+C
    s.SendInput("\x1c");  // Ctrl+backslash
    s.SendInput("\x1a");  // Ctrl+Z
    s.SendSignal(SIGINT);
    const ExitResult result = s.Wait();
    EXPECT_TRUE(result.exited) << "ended by signal " << result.signal;
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(s.ScreenText().find("DONE"), std::string::npos) << s.ScreenText();
}

}  // namespace
}  // namespace areaflag::testing
