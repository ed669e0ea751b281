// areaflag-list --compare OLD NEW: bit 4 apart from every other byte, and the exit status
// that tells a script which it was.
#include <gtest/gtest.h>

#include "list/list_fixture.h"

namespace areaflag::testing {
namespace {

// Runs areaflag-list --compare on pairs of data files and checks its output and exit status
// against lines worked out beforehand. The first test compares the backup left by a real areaflag
// run with the data file that run changed. The others build an old file from random records,
// derive the new one with Changed and At, and write both through Put. As the records are random,
// what is expected of bit 4 is computed from the old bytes with Bit4Of unless a test sets the
// flags itself.
class CompareTest : public ListToolTest {
  protected:
    std::string Put(const std::string& name, const std::string& bytes) {
        WriteFile(dir_.File(name), bytes);
        return dir_.File(name);
    }
};

// Works on its own copy, so one base string can serve many cases and calls can be nested. XOR with
// a nonzero mask alters the byte whatever random value it had, and at() throws for an offset
// beyond the end.
std::string Changed(std::string bytes, std::size_t at, unsigned char mask) {
    const char flipped = static_cast<char>(bytes.at(at) ^ mask);
    return bytes.replace(at, 1, 1, flipped);
}

// Areas count from 1 and offsets from 0: At(4, 100) is 3 * 4096 + 100 = 12388.
std::size_t At(int area, std::size_t offset) {
    return static_cast<std::size_t>(area - 1) * RecordBytes + offset;
}

TEST_F(CompareTest, AfterARealRunOnlyBit4DiffersAndTheExitStatusIs0) {
    // The four bytes after the last record belong to no area; they must survive the run too, or
    // the last line could not say that no other byte differs.
    const std::string before = RandomRecords(12) + "tail";
    WriteData(before);
    ASSERT_EQ(Areaflag(ConfigText({"C:\\BBS", "on", "4", "9"})).exit.status, 0);
    // The backup comes first, as OLD, which is what makes each row read 0 -> 1.
    const ToolRun run =
        Tool({"--compare", "C:\\BBS\\MWORK\\FAREA.001", "C:\\BBS\\MWORK\\FAREA.DAT"});
    EXPECT_EQ(run.exit.status, 0) << run.out;
    std::vector<std::string> expected = {" area  bit4    text"};
    int changed = 0;
    for (int area = 4; area <= 9; ++area) {
        // An area whose bit was already set is unchanged by the run and gets no row.
        if (Bit4Of(before, area) == 0) {
            ++changed;
            // The random text is whatever the field holds; only the start of the row is fixed.
            expected.push_back("    " + std::to_string(area) + "  0 -> 1  ");
        }
    }
    const std::vector<std::string> lines = Lines(run.out);
    // The one line more is the summary. ASSERT stops here on a mismatch, since the loop below
    // indexes lines by the size of expected.
    ASSERT_EQ(lines.size(), expected.size() + 1) << run.out;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i].substr(0, expected[i].size()), expected[i]);
    EXPECT_EQ(lines.back(),
              std::to_string(changed) + " of 12 areas differ in bit 4. No other byte differs.");
}

TEST_F(CompareTest, OtherBytesAreNamedByAreaAndOffsetAndTheExitStatusIs1) {
    std::string old = RandomRecords(12) + "tail";
    // A known text, because the case that flips bit 4 of area 3 expects the whole row.
    PutShortText(old, 3, "Area three");
    const std::string oldFile = Put("OLD.DAT", old);
    struct Case {
        const char* what;
        std::string now;
        int status;
        std::vector<std::string> lines;
    };
    // Twenty bytes differ, of which eight offsets are spelt out, leaving "12 more".
    std::string manyBytes = old;
    for (std::size_t i = 100; i < 120; ++i)
        manyBytes = Changed(manyBytes, At(4, i), 0xFF);
    // Seven areas differ, of which five are listed, leaving "2 areas more".
    std::string manyAreas = old;
    for (int area = 1; area <= 7; ++area)
        manyAreas = Changed(manyAreas, At(area, 4000), 0x01);
    // Status 0 stands for no difference outside bit 4, even if bit 4 itself differs. Flipping bit
    // 0 of the flags byte therefore counts as another byte, at offset 1262, and gives no bit 4
    // row. The old file has 12 * 4096 + 4 = 49156 bytes, so size() - 2 is file offset 49154.
    const Case cases[] = {
        {"the same file",
         old,
         0,
         {" area  bit4    text", "0 of 12 areas differ in bit 4. No other byte differs."}},
        {"bit 4 of area 3",
         Changed(old, At(3, FlagsAt), Bit4),
         0,
         {" area  bit4    text",
          std::string("    3  ") + (Bit4Of(old, 3) ? "1 -> 0" : "0 -> 1") + "  Area three",
          "1 of 12 areas differ in bit 4. No other byte differs."}},
        {"bit 0 beside bit 4, and two bytes of area 2",
         Changed(Changed(Changed(old, At(9, FlagsAt), 0x01), At(2, 0), 0x20), At(2, 4095), 0x80),
         1,
         {" area  bit4    text", "0 of 12 areas differ in bit 4.",
          "Other bytes differ in 2 areas, 3 bytes in all:", "  area 2: 2 bytes, at offsets 0, 4095",
          "  area 9: 1 byte, at offset 1262"}},
        {"the first few offsets",
         manyBytes,
         1,
         {" area  bit4    text", "0 of 12 areas differ in bit 4.",
          "Other bytes differ in 1 area, 20 bytes in all:",
          "  area 4: 20 bytes, at offsets 100, 101, 102, 103, 104, 105, 106, 107 and 12 more"}},
        {"the first few areas",
         manyAreas,
         1,
         {" area  bit4    text", "0 of 12 areas differ in bit 4.",
          "Other bytes differ in 7 areas, 7 bytes in all:", "  area 1: 1 byte, at offset 4000",
          "  area 2: 1 byte, at offset 4000", "  area 3: 1 byte, at offset 4000",
          "  area 4: 1 byte, at offset 4000", "  area 5: 1 byte, at offset 4000",
          "  and 2 areas more"}},
        {"the bytes after the last record",
         Changed(old, old.size() - 2, 0x01),
         1,
         {" area  bit4    text", "0 of 12 areas differ in bit 4.",
          "The bytes after area 12 differ, from file offset 49154 on."}},
        {"one more area",
         old.substr(0, 12 * RecordBytes) + RandomRecords(1, 9),
         1,
         {" area  bit4    text", "0 of 12 areas differ in bit 4.",
          "The files differ in length: 49156 and 53248 bytes; area 13 only in " +
              dir_.File("NEW.DAT") + "."}},
    };
    for (const Case& c : cases) {
        const ToolRun run = Tool({"--compare", oldFile, Put("NEW.DAT", c.now)});
        EXPECT_EQ(run.exit.status, c.status) << c.what;
        EXPECT_EQ(Lines(run.out), c.lines) << c.what;
        EXPECT_EQ(run.err, "") << c.what;
    }
}

TEST_F(CompareTest, CsvRowsCarryBit4AndTheOtherBytesOfEveryAreaThatDiffers) {
    std::string old = RandomRecords(3);
    PutShortText(old, 1, "One, \"first\"");
    // Cleared flags make the flip below a certain 0 to 1.
    PutFlags(old, 1, 0x00);
    PutShortText(old, 2, "Two");
    // Mask 0x20 turns the T of "Two" into t, so the expected "two" shows that the text column is
    // taken from the new file. Area 3 stays equal and has no row.
    std::string now = Changed(Changed(old, At(1, FlagsAt), Bit4), At(2, 0), 0x20);
    now += RandomRecords(1, 5);
    PutShortText(now, 4, "Four");
    PutFlags(now, 4, 0x10);
    const ToolRun run = Tool({"--csv", "--compare", Put("OLD.DAT", old), Put("NEW.DAT", now)});
    EXPECT_EQ(run.exit.status, 1);
    // Area 4 has no earlier state: its first bit column is empty, and all 4096 bytes count as
    // other bytes, without offsets.
    EXPECT_EQ(run.out,
              "area,bit4 before,bit4 after,other bytes,first offsets,text\n"
              "1,0,1,0,,\"One, \"\"first\"\"\"\n"
              "2," +
                  std::to_string(Bit4Of(old, 2)) + "," + std::to_string(Bit4Of(old, 2)) +
                  ",1,0,two\n"
                  "4,,1,4096,,Four\n");
    // What no row can hold goes to standard error.
    EXPECT_EQ(run.err, "The files differ in length: 12288 and 16384 bytes; area 4 only in " +
                           dir_.File("NEW.DAT") + ".\n");
}

}  // namespace
}  // namespace areaflag::testing
