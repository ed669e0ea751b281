// The console model in-process: the console has no display, so every operation works on
// the model alone and the cells and cursor can be read back directly.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/run_end.h"

namespace areaflag {
namespace {

// Gives every test its own 80 by 25 console, since gtest builds a new fixture object per test;
// tests that loop over cases assign a new console to start again. Columns and rows count from 1.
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
        // In a row of blanks find_last_not_of returns npos, and npos + 1 is 0, so the whole row is
        // erased and the result is empty.
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    // The qualification is needed: inside the class the plain name finds this member, which takes
    // no console, and hides the free function.
    Cell CellAt(int column, int row) const { return areaflag::CellAt(con_, column, row); }
    void ExpectCursor(int column, int row) const {
        EXPECT_EQ(con_.cursorColumn, column);
        EXPECT_EQ(con_.cursorRow, row);
    }
    // Needs the cursor in column 1, since it prints column - 1 blanks: 70 prints 69 and leaves the
    // cursor in column 70. Column 1 prints an empty text, which moves nothing.
    void MoveToColumn(int column) { PrintText(con_, std::string(column - 1, ' ')); }

    Console con_ = MakeConsole(80, 25);  // the model alone: no display
};

TEST(NumberTextTest, SignDigitsAndOneTrailingBlank) {
    struct Case {
        long long number;
        const char* text;
    };
    // The first place is the sign, blank unless the number is negative. The last entry is written
    // as a subtraction because 9223372036854775808 does not fit a long long; for the same reason
    // its digits cannot be had by negating it.
    const Case cases[] = {
        {0, " 0 "},
        {5, " 5 "},
        {-1, "-1 "},
        {-7, "-7 "},
        {10, " 10 "},
        {99, " 99 "},
        {100, " 100 "},
        {-909, "-909 "},
        {32767, " 32767 "},
        {-32768, "-32768 "},
        {1000, " 1000 "},
        {1234567, " 1234567 "},
        {9223372036854775807LL, " 9223372036854775807 "},
        {-9223372036854775807LL - 1, "-9223372036854775808 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberText(c.number), c.text) << c.number;
    }
}

// A display that takes frames and keeps what they leave: the cells, their colours and the
// program's cursor, added to `shown` when the display is given back.
class CellsDouble final : public platform::FrameDisplay {
  public:
    CellsDouble(int columns, int rows, std::string& shown) : columns_(columns), shown_(shown) {
        shown_.assign(static_cast<std::size_t>(columns * rows) * 2, ' ');
    }
    void Write(int column, int row, const unsigned char* bytes, std::size_t count,
               std::uint8_t colour) override {
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = Cell(column + static_cast<int>(i), row);
            shown_[at] = static_cast<char>(bytes[i]);
            shown_[at + 1] = static_cast<char>(colour);
        }
    }
    void ScrollRows(int count, std::uint8_t colour) override {
        for (int i = 0; i < count; ++i) {
            shown_.erase(0, static_cast<std::size_t>(columns_) * 2);
            for (int column = 1; column <= columns_; ++column)
                shown_ += std::string{' ', static_cast<char>(colour)};
        }
    }
    void Clear(std::uint8_t colour) override {
        for (std::size_t at = 0; at < shown_.size(); at += 2) {
            shown_[at] = ' ';
            shown_[at + 1] = static_cast<char>(colour);
        }
    }
    void Cursor(int column, int row) override {
        cursor_ = std::to_string(column) + "," + std::to_string(row);
    }
    void CursorVisible(bool) override {}
    ~CellsDouble() override { shown_ += cursor_; }

  private:
    std::size_t Cell(int column, int row) const {
        return (static_cast<std::size_t>(row - 1) * columns_ +
                static_cast<std::size_t>(column - 1)) *
               2;
    }
    int columns_;
    std::string& shown_;
    std::string cursor_;
};

// Standard error as plain lines see it: the bytes as they are, "\n" per line end, and each
// write kept with a '|' after it.
class KeptLines final : public platform::PlainLineOutput {
  public:
    explicit KeptLines(std::string& written) : written_(written) {}
    void AppendText(std::string& out, const unsigned char* bytes, std::size_t count) override {
        out.append(reinterpret_cast<const char*>(bytes), count);
    }
    std::string_view LineEnd() const override { return "\n"; }
    void Write(const std::string& bytes) override { written_ += bytes + "|"; }

  private:
    std::string& written_;
};

std::unique_ptr<platform::PlainLines> KeptPlainLines(std::string& written) {
    return std::make_unique<platform::PlainLines>(std::make_unique<KeptLines>(written));
}

TEST(PrintLineWithNumberTest, PutsWhatTextNumberAndLineEndPutInTurn) {
    // Where the line starts (column, row) and what it holds: the run ending well before,
    // just before and at the row's last column, past it, on the bottom row (a scroll), with
    // no text, wider than the row.
    const std::string wide(45, 'x');
    struct Case {
        int column;
        int row;
        const char* text;
        int number;
    };
    const Case cases[] = {
        {1, 1, "Processing File Area #", 32767},
        {1, 25, "Processing File Area #", 7},
        {31, 3, "abc", 1234},
        {32, 3, "abc", 1234},
        {33, 3, "abc", 1234},
        {31, 25, "abc", -5},
        {1, 4, "", 0},
        {3, 2, wide.c_str(), 12},
    };
    for (const Case& c : cases) {
        for (const bool frames : {true, false}) {
            std::string shown[2];
            for (int way = 0; way < 2; ++way) {
                Console con =
                    frames ? MakeConsole(40, 25, std::make_unique<CellsDouble>(40, 25, shown[way]))
                           : MakeConsole(40, 25, KeptPlainLines(shown[way]));
                WriteCharacters(con, std::string(static_cast<std::size_t>((c.row - 1) * 40), '.'));
                WriteCharacters(con, std::string(static_cast<std::size_t>(c.column - 1), '-'));
                con.TextColour = 0x1E;
                if (way == 0) {
                    PrintText(con, c.text);
                    PrintNumber(con, c.number);
                    EndLine(con);
                } else {
                    PrintLineWithNumber(con, c.text, c.number);
                }
                PrintText(con, "next");
                shown[way] += std::string(con.cellBytes.begin(), con.cellBytes.end()) +
                              std::string(con.cellColours.begin(), con.cellColours.end()) +
                              std::to_string(con.topRow) + "," + std::to_string(con.cursorColumn) +
                              "," + std::to_string(con.cursorRow);
            }
            EXPECT_EQ(shown[1], shown[0])
                << c.column << "," << c.row << " " << c.text << (frames ? " frames" : " lines");
        }
    }
}

TEST(PlainLinesTest, EachLineIsWrittenAsItEndsAndTheLastOneIsEnded) {
    // What the console writes, write by write ('|'): a line as soon as it ends, nothing for a
    // clear or a cursor, an open line when the screen is shown now (before a file is
    // touched), and a line left open ended when the console goes.
    std::string written;
    {
        Console con = MakeConsole(40, 25, KeptPlainLines(written));
        PrintText(con, "Backing up");
        EXPECT_EQ(written, "");
        EndLine(con);
        EXPECT_EQ(written, "Backing up\n|");
        ClearScreen(con);
        PrintLineWithNumber(con, "Processing File Area #", 7);
        EXPECT_EQ(written, "Backing up\n|Processing File Area # 7 \n|");
        // The fitting rule ends the line before a text that does not fit.
        PrintText(con, std::string(30, 'a'));
        PrintText(con, std::string(20, 'b'));
        EXPECT_EQ(written,
                  "Backing up\n|Processing File Area # 7 \n|" + std::string(30, 'a') + "\n|");
        written.clear();
        EndLine(con);
        WriteCharacters(con, "Error 53");
        ShowScreenNow(con);
        EXPECT_EQ(written, std::string(20, 'b') + "\n|Error 53|");
        written.clear();
    }
    EXPECT_EQ(written, "\n|");
}

TEST(PlainLinesTest, ALongLineGoesOutBeforeItEnds) {
    std::string written;
    platform::PlainLines lines(std::make_unique<KeptLines>(written));
    const std::string text(platform::FlushThreshold - 1, 'x');
    lines.Text(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    EXPECT_EQ(written, "");
    lines.Text(reinterpret_cast<const unsigned char*>("y"), 1);
    EXPECT_EQ(written, text + "y|");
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
        // The row is read as one digit and the column from behind the comma, so the rows in the
        // table must stay below 10.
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
    // The length is given because the text holds a NUL, at which the constructor would otherwise
    // stop after four characters.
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
        EXPECT_EQ(ExitStatusOf(EndingOf(con_, [&] { RaiseFailure(number, c.site); })), c.number);
        EXPECT_EQ(RowTrimmed(2), "");
        EXPECT_EQ(RowTrimmed(3), c.report);
        EXPECT_EQ(CellAt(1, 3).colour, 7);
        ExpectCursor(static_cast<int>(std::string(c.report).size()) + 1, 3);
    }
}

TEST_F(ConsoleModel, ReportIsNotMovedByTheFittingRule) {
    // Here row 1 is in use, so the line end before the report just leaves that row, and no empty
    // row comes between.
    MoveToColumn(60);
    PrintText(con_, "x");
    EndingOf(con_, [] { RaiseFailure(FailureNumber::FileNotFound, FailureSite{MainModule, 1}); });
    // EndLine first, then written from column 1 even though the row had room.
    EXPECT_EQ(RowTrimmed(2), "Error 53 at pgm-ctr: 1");
}

TEST_F(ConsoleModel, RunToEndGivesEachKindOfEndItsStatusAndLastWords) {
    EXPECT_EQ(ExitStatusOf(EndingOf(con_, [&] { PrintText(con_, "done"); })), ExitComplete);
    EXPECT_EQ(RowTrimmed(1), "done");
    ExpectCursor(5, 1);  // nothing printed after a complete run

    con_ = MakeConsole(80, 25);
    const std::optional<RunStop> checked =
        EndingOf(con_, [] { EndWithMessage("Invalid configuration file - Line 2!", "why"); });
    EXPECT_EQ(ExitStatusOf(checked), ExitCheckMessage);
    // The message is kept, with its explanation, for the words after the display.
    ASSERT_TRUE(checked.has_value());
    EXPECT_TRUE(checked->IsMessage());
    ASSERT_EQ(checked->words.parts().size(), 1u);
    EXPECT_EQ(checked->words.parts()[0].text, "why");
    EXPECT_EQ(RowTrimmed(1), "Invalid configuration file - Line 2!");
    ExpectCursor(1, 2);  // the message is one whole line

    con_ = MakeConsole(80, 25);
    const std::optional<RunStop> outOfMemory = EndingOf(con_, [] { throw std::bad_alloc(); });
    EXPECT_EQ(ExitStatusOf(outOfMemory), 7);
    EXPECT_EQ(RowTrimmed(2), "Error 7");
    ASSERT_TRUE(outOfMemory.has_value());
    EXPECT_FALSE(outOfMemory->IsMessage());
    EXPECT_EQ(outOfMemory->number, FailureNumber::OutOfMemory);
}

}  // namespace
}  // namespace areaflag
