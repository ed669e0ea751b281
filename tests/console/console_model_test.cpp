// The console model in-process: the console has no display, so every operation works on
// the model alone and the cells and cursor can be read back directly.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "console/console.h"
#include "console/run_end.h"

namespace areaflag {
namespace {

class ConsoleModel : public ::testing::Test {
  protected:
    std::string Row(int row) const {
        const Console& con = con_;
        std::string text;
        for (int column = 1; column <= con.columns; ++column) {
            text += static_cast<char>(CellAt(column, row).byte);
        }
        return text;
    }
    std::string RowTrimmed(int row) const {
        std::string text = Row(row);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    Cell CellAt(int column, int row) const { return areaflag::CellAt(con_, column, row); }
    void ExpectCursor(int column, int row) const {
        EXPECT_EQ(con_.cursorColumn, column);
        EXPECT_EQ(con_.cursorRow, row);
    }
    void MoveToColumn(int column) { PrintText(con_, std::string(column - 1, ' ')); }

    Console con_ = MakeConsole(80, 25);  // the model alone: no display
};

TEST(NumberTextTest, SignDigitsAndOneTrailingBlank) {
    struct Case {
        int number;
        const char* text;
    };
    const Case cases[] = {
        {0, " 0 "},         {5, " 5 "},          {-1, "-1 "},      {-7, "-7 "},
        {32767, " 32767 "}, {-32768, "-32768 "}, {1000, " 1000 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberText(c.number), c.text) << c.number;
    }
}

TEST_F(ConsoleModel, EmptyTextChangesNothing) {
    PrintText(con_, "abc");
    const std::vector<unsigned char> before = con_.cellBytes;
    PrintText(con_, "");
    ExpectCursor(4, 1);
    EXPECT_EQ(con_.cellBytes, before);
    EXPECT_EQ(RowTrimmed(1), "abc");
}

TEST_F(ConsoleModel, FittingRuleKeepsATextThatFitsOnOneRow) {
    struct Case {
        int startColumn;
        std::size_t length;
        const char* startsOn;  // where the first character lands: "row,column"
        int cursorColumn;
        int cursorRow;
    };
    const Case cases[] = {
        {70, 20, "2,1", 21, 2},   // would cross the edge: line end first
        {70, 11, "1,70", 1, 2},   // ends exactly in the last column: stays, cursor wraps
        {70, 81, "1,70", 71, 2},  // wider than the window: written from the cursor on, wraps
        {1, 80, "1,1", 1, 2},     // a whole row
        {80, 1, "1,80", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.startColumn) + "+" + std::to_string(c.length));
        con_ = MakeConsole(80, 25);
        MoveToColumn(c.startColumn);
        PrintText(con_, std::string(c.length, 'x'));
        const int row = c.startsOn[0] - '0';
        const int column = std::stoi(c.startsOn + 2);
        EXPECT_EQ(CellAt(column, row).byte, 'x');
        if (column > 1) {
            EXPECT_EQ(CellAt(column - 1, row).byte, ' ');
        }
        ExpectCursor(c.cursorColumn, c.cursorRow);
    }
}

TEST_F(ConsoleModel, WideTextWrapsOntoTheNextRow) {
    MoveToColumn(70);
    PrintText(con_, std::string(81, 'x'));
    EXPECT_EQ(Row(1), std::string(69, ' ') + std::string(11, 'x'));
    EXPECT_EQ(RowTrimmed(2), std::string(70, 'x'));
}

TEST_F(ConsoleModel, PrintNumberFollowsTheFittingRule) {
    MoveToColumn(75);
    PrintNumber(con_, 32767);  // seven characters from column 75 would end in column 81
    EXPECT_EQ(RowTrimmed(1), "");
    EXPECT_EQ(Row(2).substr(0, 7), " 32767 ");
    ExpectCursor(8, 2);
}

TEST_F(ConsoleModel, EndLineAlwaysMovesDownARow) {
    PrintText(con_, "Backing up FAREA.DAT to FAREA.001");
    EndLine(con_);
    EndLine(con_);
    EndLine(con_);
    EXPECT_EQ(RowTrimmed(2), "");
    EXPECT_EQ(RowTrimmed(3), "");
    ExpectCursor(1, 4);

    // A text that filled its row already stands on the next one: EndLine leaves it empty.
    con_ = MakeConsole(80, 25);
    PrintText(con_, std::string(80, 'x'));
    EndLine(con_);
    EXPECT_EQ(RowTrimmed(2), "");
    ExpectCursor(1, 3);
}

TEST_F(ConsoleModel, BelowTheBottomRowTheWindowScrolls) {
    for (int line = 1; line <= 25; ++line) {
        PrintText(con_, "Line " + std::to_string(line));
        EndLine(con_);
    }
    EXPECT_EQ(RowTrimmed(1), "Line 2");
    EXPECT_EQ(RowTrimmed(24), "Line 25");
    EXPECT_EQ(RowTrimmed(25), "");
    ExpectCursor(1, 25);

    // The bottom row is blanked in the colour in force.
    con_.TextColour = 0x1E;
    PrintText(con_, std::string(81, 'y'));
    EXPECT_EQ(RowTrimmed(24), std::string(80, 'y'));
    EXPECT_EQ(RowTrimmed(25), "y");
    EXPECT_EQ(CellAt(2, 25).colour, 0x1E);
    EXPECT_EQ(CellAt(2, 25).byte, ' ');
    EXPECT_EQ(RowTrimmed(23), "Line 25");
}

TEST_F(ConsoleModel, RowsStayInOrderAfterTheScreenHasScrolledRoundSeveralTimes) {
    for (int line = 1; line <= 77; ++line) {
        PrintText(con_, "Line " + std::to_string(line));
        EndLine(con_);
    }
    for (int row = 1; row <= 24; ++row) {
        EXPECT_EQ(RowTrimmed(row), "Line " + std::to_string(53 + row)) << row;
    }
    EXPECT_EQ(RowTrimmed(25), "");
    ClearScreen(con_);
    PrintText(con_, "top");
    EXPECT_EQ(RowTrimmed(1), "top");
    EXPECT_EQ(RowTrimmed(2), "");
}

TEST_F(ConsoleModel, ClearScreenBlanksEveryCellAndHomesTheCursor) {
    PrintText(con_, "abc");
    EndLine(con_);
    con_.TextColour = 0x4F;
    ClearScreen(con_);
    for (int row = 1; row <= con_.rows; ++row) {
        for (int column = 1; column <= con_.columns; ++column) {
            ASSERT_EQ(CellAt(column, row).byte, ' ');
            ASSERT_EQ(CellAt(column, row).colour, 0x4F);
        }
    }
    ExpectCursor(1, 1);
}

TEST_F(ConsoleModel, EveryByteIsAnOrdinaryCharacter) {
    const std::string bytes("\r\n\t\a\0\x1b\xff", 7);
    PrintText(con_, bytes);
    EXPECT_EQ(Row(1).substr(0, 7), bytes);
    ExpectCursor(8, 1);
}

TEST_F(ConsoleModel, FailureReportFollowsAnEmptyRowAndHasNoLineEnd) {
    struct Case {
        int number;
        FailureSite site;
        const char* report;
    };
    const Case cases[] = {
        {53, FailureSite{MainModule, 12}, "Error 53 at pgm-ctr: 12"},
        {5, FailureSite{MainModule, 0}, "Error 5"},
        {61, FailureSite{AreaStoreModule, 4}, "Error 61 at pgm-ctr: 65540"},
        {255, FailureSite{0xFFFF, 0xFFFF}, "Error 255 at pgm-ctr: 4294967295"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        con_ = MakeConsole(80, 25);
        PrintText(con_, "Processing File Area # 5 ");
        EndLine(con_);
        con_.TextColour = 0x1E;
        const auto number = static_cast<FailureNumber>(c.number);
        EXPECT_EQ(RunToEnd(con_, [&] { RaiseFailure(number, c.site); }).exitStatus, c.number);
        EXPECT_EQ(RowTrimmed(2), "");
        EXPECT_EQ(RowTrimmed(3), c.report);
        EXPECT_EQ(CellAt(1, 3).colour, 7);
        ExpectCursor(static_cast<int>(std::string(c.report).size()) + 1, 3);
    }
}

TEST_F(ConsoleModel, ReportIsNotMovedByTheFittingRule) {
    MoveToColumn(60);
    PrintText(con_, "x");
    RunToEnd(con_, [] { RaiseFailure(FailureNumber::FileNotFound, FailureSite{MainModule, 1}); });
    // EndLine first, then written from column 1 even though the row had room.
    EXPECT_EQ(RowTrimmed(2), "Error 53 at pgm-ctr: 1");
}

TEST_F(ConsoleModel, RunToEndGivesEachKindOfEndItsStatusAndLastWords) {
    EXPECT_EQ(RunToEnd(con_, [&] { PrintText(con_, "done"); }).exitStatus, ExitComplete);
    EXPECT_EQ(RowTrimmed(1), "done");
    ExpectCursor(5, 1);  // nothing printed after a complete run

    con_ = MakeConsole(80, 25);
    const RunEnding checked =
        RunToEnd(con_, [] { EndWithMessage("Invalid configuration file - Line 2!", "why"); });
    EXPECT_EQ(checked.exitStatus, ExitCheckMessage);
    // The message is kept, with its explanation, for the words after the display.
    ASSERT_TRUE(checked.message.has_value());
    EXPECT_EQ(checked.message->explanation, "why");
    EXPECT_FALSE(checked.failure.has_value());
    EXPECT_EQ(RowTrimmed(1), "Invalid configuration file - Line 2!");
    ExpectCursor(1, 2);  // the message is one whole line

    con_ = MakeConsole(80, 25);
    const RunEnding outOfMemory = RunToEnd(con_, [] { throw std::bad_alloc(); });
    EXPECT_EQ(outOfMemory.exitStatus, 7);
    EXPECT_EQ(RowTrimmed(2), "Error 7");
    ASSERT_TRUE(outOfMemory.failure.has_value());
    EXPECT_EQ(outOfMemory.failure->number, FailureNumber::OutOfMemory);
}

}  // namespace
}  // namespace areaflag
