// areaflag-list --show N FILE: every field of one area by its name, read from bytes put at
// the offsets of the record layout on a background of random bytes.
#include <gtest/gtest.h>

#include "list/list_fixture.h"

namespace areaflag::testing {
namespace {

using Lines_ = std::vector<std::string>;

// A fixed text field at `offset`, `width` wide: the value, a NUL, blanks to the end.
void PutText(std::string& data, int area, std::size_t offset, std::size_t width,
             const std::string& value) {
    // In a field of 81, "Fifth" takes 5 bytes, then a NUL and 75 blanks. A value may have at most
    // width - 1 bytes; a longer one would be cut by resize and lose its NUL.
    std::string field = value + '\0';
    field.resize(width, ' ');
    // Replaces exactly as many bytes as it writes, so the record keeps its length and the later
    // offsets stay true. Areas count from 1, so area 2 begins at RecordBytes.
    data.replace(static_cast<std::size_t>(area - 1) * RecordBytes + offset, width, field);
}

// Writes a 16-bit number as two bytes, the low one first: 0x2C and 0x01 make 0x012C, which is 300.
void PutWord(std::string& data, int area, std::size_t offset, unsigned low, unsigned high) {
    const std::size_t at = static_cast<std::size_t>(area - 1) * RecordBytes + offset;
    data[at] = static_cast<char>(low);
    data[at + 1] = static_cast<char>(high);
}

// Builds the one board these tests share, with area 2 known in full and its neighbours left
// random, so that a field read from the wrong record or offset shows up as a wrong value.
class ShowModeTest : public ListToolTest {
  protected:
    // Three areas of random bytes; every field of area 2 set at its offset.
    std::string Board() {
        std::string data = RandomRecords(3);
        // The blanks on both sides must be gone from the shown value.
        PutText(data, 2, 0, 41, "  Uploads, new ");
        PutText(data, 2, 41, 81, std::string("Tab\there, ESC\x1b[2J, high \x81\xfe", 26));
        // The longest text the field takes beside its NUL: 80 of 81 bytes.
        PutText(data, 2, 122, 81, std::string(80, 'x'));
        PutText(data, 2, 203, 81, "Say \"hello\"");
        // The NUL comes first, so the value is empty although blanks fill the rest of the field.
        PutText(data, 2, 284, 81, "");
        PutText(data, 2, 365, 81, "Fifth");
        // Ten fields in a row, 81 bytes apart: the first at 446, the tenth at 446 + 729 = 1175.
        // That one ends at 1256, where the first number begins.
        for (int k = 1; k <= 10; ++k)
            PutText(data, 2, 446 + 81 * static_cast<std::size_t>(k - 1), 81,
                    "Line " + std::to_string(k));
        // The numbers are signed: 0xFFFE reads as 65,534 - 65,536 = -2. The fourth does not follow
        // the third directly, and the bytes between them stay random.
        PutWord(data, 2, 1256, 0xFE, 0xFF);  // -2
        PutWord(data, 2, 1258, 0x2C, 0x01);  // 300
        PutWord(data, 2, 1260, 0x01, 0x00);  // 1
        PutWord(data, 2, 1272, 0x00, 0x80);  // -32768
        // Only bits 0 to 4 have rows in the output, so the set bits 5 and 7 must leave no trace
        // there.
        PutFlags(data, 2, 0xB5);             // bits 0, 2, 4 set, 1 and 3 clear; 5 and 7 set
        return data;
    }
};

TEST_F(ShowModeTest, EveryFieldByItsNameTextsShownSafelyNumbersInDecimal) {
    WriteData(Board());
    const ToolRun csv = Tool({"--csv", "--show", "2", dataFile_});
    EXPECT_EQ(csv.exit.status, 0) << csv.err;
    EXPECT_EQ(csv.err, "");
    // The whole output is compared, so the order of the fields counts as well as their values.
    // Quotes appear only round cells with a comma or a quote in them, and a quote inside is
    // doubled.
    EXPECT_EQ(Lines(csv.out), (Lines_{
                                  "field,value",
                                  "ShortText,\"Uploads, new\"",
                                  "LongText1,\"Tab^Ihere, ESC^[[2J, high <81><FE>\"",
                                  "LongText2," + std::string(80, 'x'),
                                  "LongText3,\"Say \"\"hello\"\"\"",
                                  "LongText4,",
                                  "LongText5,Fifth",
                                  "TextLine1,Line 1",
                                  "TextLine2,Line 2",
                                  "TextLine3,Line 3",
                                  "TextLine4,Line 4",
                                  "TextLine5,Line 5",
                                  "TextLine6,Line 6",
                                  "TextLine7,Line 7",
                                  "TextLine8,Line 8",
                                  "TextLine9,Line 9",
                                  "TextLine10,Line 10",
                                  "Word1,-2",
                                  "Word2,300",
                                  "Word3,1",
                                  "Word4,-32768",
                                  "FlagBit0,1",
                                  "FlagBit1,0",
                                  "FlagBit2,1",
                                  "FlagBit3,0",
                                  "FlagBit4,1",
                              }));

    // Without --csv: the names in a column, the values after them, the same shown forms.
    const ToolRun text = Tool({"--show", "2", dataFile_});
    EXPECT_EQ(text.exit.status, 0) << text.err;
    const Lines_ lines = Lines(text.out);
    // The header and 25 fields. It is an ASSERT because the last line is indexed below.
    ASSERT_EQ(lines.size(), 26u) << text.out;
    // Values begin in column 13: the longest name, TextLine10, has ten characters and two blanks
    // follow it. The CSV quoting is absent in this form.
    EXPECT_EQ(lines[0], "field       value");
    EXPECT_EQ(lines[1], "ShortText   Uploads, new");
    EXPECT_EQ(lines[2], "LongText1   Tab^Ihere, ESC^[[2J, high <81><FE>");
    EXPECT_EQ(lines[16], "TextLine10  Line 10");
    EXPECT_EQ(lines[20], "Word4       -32768");
    EXPECT_EQ(lines[25], "FlagBit4    1");
}

// Covers bad area numbers, malformed command lines and a missing file; all must give the same kind
// of answer, with nothing on standard output.
TEST_F(ShowModeTest, AnAreaOutsideTheFileOrAMalformedLineIsOneLineAndStatusTwo) {
    WriteData(Board());
    // The file holds three areas, so 4 is the first number past its end and 0 lies below the
    // first. In the fourth line the file's name stands where the number belongs, and the next two
    // add an argument or a mode that --show does not take.
    const std::vector<std::string> cases[] = {
        {"--show", "4", dataFile_},
        {"--show", "0", dataFile_},
        {"--show", "x", dataFile_},
        {"--show", dataFile_},
        {"--show", "2", dataFile_, "3"},
        {"--show", "2", dataFile_, "--compare", dataFile_},
        {"--show", "1", dir_.File("missing.dat")},
    };
    for (const std::vector<std::string>& args : cases) {
        const ToolRun run = Tool(args);
        EXPECT_EQ(run.exit.status, 2) << args[1];
        EXPECT_EQ(run.out, "") << args[1];
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    }
    // The number asked for and the number of areas held must both be in the message, which the
    // loop above does not check.
    EXPECT_NE(Tool({"--show", "4", dataFile_}).err.find("(4) is outside the file, which holds 3"),
              std::string::npos);
}

}  // namespace
}  // namespace areaflag::testing
