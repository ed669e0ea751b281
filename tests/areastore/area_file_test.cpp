#include "areastore/area_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "area_test_support.h"
#include "areastore/area_sites.h"
#include "platform/files.h"

namespace areaflag::testing {
namespace {

namespace fs = std::filesystem;

using AreaFileTest = DataDirectory;

// The join is plain concatenation: a base that already ends in a backslash gets a second one, an
// empty base gives a path from the root, and blanks or a carriage return stay in place.
TEST(BoardFilesTest, JoinBasePathAndTheFixedNamesUnchanged) {
    struct Case {
        Text basePath, dataFile, copySource, backup;
    };
    const Case cases[] = {
        {"C:\\BBS", "C:\\BBS\\MWORK\\FAREA.DAT", "C:\\BBS\\mwork\\farea.dat",
         "C:\\BBS\\mwork\\farea.001"},
        {"C:\\BBS\\", "C:\\BBS\\\\MWORK\\FAREA.DAT", "C:\\BBS\\\\mwork\\farea.dat",
         "C:\\BBS\\\\mwork\\farea.001"},
        {"", "\\MWORK\\FAREA.DAT", "\\mwork\\farea.dat", "\\mwork\\farea.001"},
        {" c:\\bbs\r", " c:\\bbs\r\\MWORK\\FAREA.DAT", " c:\\bbs\r\\mwork\\farea.dat",
         " c:\\bbs\r\\mwork\\farea.001"},
    };
    for (const Case& c : cases) {
        const BoardFiles files = MakeBoardFiles(c.basePath);
        EXPECT_EQ(files.dataFile.text(), c.dataFile);
        EXPECT_EQ(files.copySource, c.copySource);
        EXPECT_EQ(files.backup, c.backup);
    }
}

TEST(BoardFilesTest, BasePathTooLongToJoinIsFailure15AtTheDataFilesJoin) {
    try {
        MakeBoardFiles(Text(MaxTextLength - 15, 'b'));
        ADD_FAILURE() << "joined";
    } catch (const RunStop& failure) {
        EXPECT_EQ(ExitStatusFor(failure.number), 15);
        EXPECT_EQ(FailureLocation(failure.site), 65537u);
    }
    EXPECT_EQ(MakeBoardFiles(Text(MaxTextLength - 16, 'b')).backup.size(), MaxTextLength);
}

TEST_F(AreaFileTest, MissingDataFileIsCreatedEmptyAndReadsAsNuls) {
    // The 0xAA filling makes stale bytes visible: a read that left the buffer alone at the end of
    // the file would fail the comparison with NULs.
    store.AreaBuffer = RecordFilledWith(0xAA);
    OpenAndReadRecord(store, 1);
    ASSERT_TRUE(fs::is_regular_file(DataFile()));
    EXPECT_EQ(fs::file_size(DataFile()), 0u);
    EXPECT_EQ(BytesOf(store.AreaBuffer), Bytes(4096, 0x00));
    EXPECT_EQ(CountAreas(store), 0);
    CloseAreaFile(store);
    EXPECT_EQ(fs::file_size(DataFile()), 0u);
}

TEST_F(AreaFileTest, FindsTheDataFileWhateverTheCaseOfItsNames) {
    // fs::remove takes a directory only when it is empty, which holds here because the fixture has
    // just made it.
    fs::remove(root / "MWORK");
    fs::create_directories(root / "mwork");
    const AreaRecord second = RandomRecord(21);
    Bytes bytes = BytesOf(RandomRecord(20));
    bytes.insert(bytes.end(), second.bytes.begin(), second.bytes.end());
    WriteBytes(root / "mwork" / "farea.dat", bytes);

    // The store still asks for MWORK\FAREA.DAT, so finding record 2 depends on matching both the
    // directory and the file name without regard to case.
    LoadArea(store, 2);
    EXPECT_EQ(BytesOf(store.AreaBuffer), BytesOf(second));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root / "mwork")) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"farea.dat"});  // no second file was created
}

TEST_F(AreaFileTest, CountIsWholeRecordsOnly) {
    // The count is the length divided by 4096, rounded down: 8193 bytes hold two records and one
    // stray byte, and 12 * 4096 + 4095 is one byte short of thirteen.
    const std::pair<std::size_t, std::int32_t> cases[] = {
        {0, 0}, {4095, 0}, {4096, 1}, {8192, 2}, {8193, 2}, {12 * 4096 + 4095, 12}};
    for (const auto& [length, count] : cases) {
        WriteBytes(DataFile(), Bytes(length, 0x5A));
        OpenAreaFile(store);
        EXPECT_EQ(CountAreas(store), count) << length;
        // Taking the length leaves positioned reads where they belong.
        ReadRecord(store, 1);
        // At length 4095 the count is 0, yet record 1 still delivers the bytes that exist, so its
        // first byte is 0x5A. Only the empty file gives 0x00.
        EXPECT_EQ(store.AreaBuffer.bytes[0], length > 0 ? 0x5A : 0x00) << length;
        EXPECT_EQ(CountAreas(store), count) << length;
        CloseAreaFile(store);
    }
}

TEST_F(AreaFileTest, ReadsRecordsAndNulsBehindTheEnd) {
    std::vector<AreaRecord> records;
    for (std::uint32_t i = 1; i <= 12; ++i)
        records.push_back(RandomRecord(100 + i));
    WriteRecords(records);

    OpenAreaFile(store);
    for (std::int16_t n : {1, 7, 12}) {
        ReadRecord(store, n);
        // Record numbers start at 1 and the vector at 0, hence n - 1.
        EXPECT_EQ(BytesOf(store.AreaBuffer), BytesOf(records[n - 1])) << n;
    }
    // 13 is the first record past the end. 32767 is the largest number the parameter can hold and
    // starts at byte 134209536, so the position must be computed in more than 16 bits.
    for (std::int16_t n : {13, 32767}) {
        store.AreaBuffer = RecordFilledWith(0xAA);
        ReadRecord(store, n);
        EXPECT_EQ(BytesOf(store.AreaBuffer), Bytes(4096, 0x00)) << n;
    }
    CloseAreaFile(store);
    EXPECT_EQ(fs::file_size(DataFile()), 12u * 4096u);  // reading never lengthens the file
}

// The file is 2 * 4096 + 100 bytes long. Record 3 starts at 8192, so a read finds 100 bytes and
// has to supply the other 3996 as NULs.
TEST_F(AreaFileTest, PartialLastRecordReadsItsBytesThenNuls) {
    Bytes bytes = BytesOf(RandomRecord(30));
    const AreaRecord second = RandomRecord(31);
    bytes.insert(bytes.end(), second.bytes.begin(), second.bytes.end());
    const Bytes tail = BytesOf(RandomRecord(32));
    bytes.insert(bytes.end(), tail.begin(), tail.begin() + 100);
    WriteBytes(DataFile(), bytes);

    OpenAreaFile(store);
    // Counting and reading treat the tail differently: it is not counted as a record, but record 3
    // can still be read.
    EXPECT_EQ(CountAreas(store), 2);
    store.AreaBuffer = RecordFilledWith(0xAA);
    ReadRecord(store, 3);
    Bytes expected(4096, 0x00);
    std::copy_n(tail.begin(), 100, expected.begin());
    EXPECT_EQ(BytesOf(store.AreaBuffer), expected);
}

TEST_F(AreaFileTest, WriteBehindTheEndLengthensTheFile) {
    std::vector<AreaRecord> records;
    for (std::uint32_t i = 1; i <= 12; ++i)
        records.push_back(RandomRecord(200 + i));
    WriteRecords(records);
    const Bytes before = ReadBytes(DataFile());

    OpenAreaFile(store);
    store.AreaBuffer = RandomRecord(215);
    // Record 15 starts at 14 * 4096 = 57344 and ends at 61440, while the old file ends at 49152.
    // The gap of two records becomes part of the file, so the count goes from 12 to 15.
    WriteRecord(store, 15);
    EXPECT_EQ(CountAreas(store), 15);
    CloseAreaFile(store);

    const Bytes after = ReadBytes(DataFile());
    ASSERT_EQ(after.size(), 61440u);
    // Only the old bytes and record 15 are compared; what the gap contains is left open.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    EXPECT_EQ(Bytes(after.begin() + 14 * 4096, after.end()), BytesOf(RandomRecord(215)));
}

TEST_F(AreaFileTest, CombinedOperationsOpenAndCloseAsNamed) {
    // RandomRecord gives the same bytes for the same seed, so calling it again with that seed
    // later serves as the expected value.
    WriteRecords({RandomRecord(40), RandomRecord(41), RandomRecord(42)});

    LoadArea(store, 2);
    EXPECT_FALSE(store.AreaFile.IsOpen());
    EXPECT_EQ(BytesOf(store.AreaBuffer), BytesOf(RandomRecord(41)));

    store.AreaBuffer = RandomRecord(50);
    // StoreArea opens the file itself and writes whatever AreaBuffer holds, so the buffer must be
    // filled before the call.
    StoreArea(store, 3);
    EXPECT_FALSE(store.AreaFile.IsOpen());

    OpenAndReadRecord(store, 1);
    EXPECT_TRUE(store.AreaFile.IsOpen());
    EXPECT_EQ(BytesOf(store.AreaBuffer), BytesOf(RandomRecord(40)));
    store.AreaBuffer = RandomRecord(51);
    WriteRecordAndClose(store, 1);
    EXPECT_FALSE(store.AreaFile.IsOpen());
    EXPECT_EQ(BytesOf(store.AreaBuffer), BytesOf(RandomRecord(51)));  // outlives the close

    OpenAreaFile(store);
    // The file has three records, so clearing record 4 also appends it. The buffer is left holding
    // the cleared record, which replaces what was there.
    ClearAndWriteRecord(store, 4);
    EXPECT_TRUE(store.AreaFile.IsOpen());  // neither opens nor closes
    AreaRecord cleared = RandomRecord(0);
    ClearRecord(cleared);
    EXPECT_EQ(BytesOf(store.AreaBuffer), BytesOf(cleared));
    CloseAreaFile(store);

    const Bytes file = ReadBytes(DataFile());
    ASSERT_EQ(file.size(), 4u * 4096u);
    auto record = [&](int n) {
        return Bytes(file.begin() + (n - 1) * 4096, file.begin() + n * 4096);
    };
    EXPECT_EQ(record(1), BytesOf(RandomRecord(51)));
    EXPECT_EQ(record(2), BytesOf(RandomRecord(41)));
    EXPECT_EQ(record(3), BytesOf(RandomRecord(50)));
    EXPECT_EQ(record(4), BytesOf(cleared));
}

// The path is taken from store.files at each opening, so replacing files between two calls is
// enough to switch to another data file.
TEST_F(AreaFileTest, OpensTheDataFileOfTheBoardFilesItHolds) {
    WriteRecords({RandomRecord(60)});
    const fs::path other = root / "other";
    fs::create_directories(other / "MWORK");
    WriteBytes(other / "MWORK" / "FAREA.DAT", BytesOf(RandomRecord(61)));

    LoadArea(store, 1);
    EXPECT_EQ(BytesOf(store.AreaBuffer), BytesOf(RandomRecord(60)));
    UseBasePath(other.string());  // the driver's base path changes; the store follows it
    LoadArea(store, 1);
    EXPECT_EQ(BytesOf(store.AreaBuffer), BytesOf(RandomRecord(61)));
}

TEST_F(AreaFileTest, ReadOnlyOpeningCreatesNothingAndWritesNothing) {
    fs::remove_all(root / "MWORK");
    // A missing directory and a missing file give different numbers, 76 and 53. The default
    // opening would create the file in the second case.
    ExpectStoreFailure(76, [&] { OpenAndReadRecord(store, 1, AreaFileOpening::ReadOnly); });
    fs::create_directories(root / "MWORK");
    ExpectStoreFailure(53, [&] { OpenAndReadRecord(store, 1, AreaFileOpening::ReadOnly); });
    EXPECT_FALSE(fs::exists(DataFile()));

    WriteRecords({RandomRecord(62)});
    OpenAndReadRecord(store, 1, AreaFileOpening::ReadOnly);
    EXPECT_EQ(BytesOf(store.AreaBuffer), BytesOf(RandomRecord(62)));
    EXPECT_EQ(CountAreas(store), 1);
    // The refusal comes at the write, not at the opening: the same open file has just been read
    // and counted.
    ExpectStoreFailure(75, [&] { WriteRecord(store, 1); });
    CloseAreaFile(store);
    EXPECT_EQ(ReadBytes(DataFile()), BytesOf(RandomRecord(62)));
}

TEST_F(AreaFileTest, AreaNumbersBelowOneDoNothingAtAll) {
    // No data file yet: any open would create one.
    const AreaRecord held = RandomRecord(70);
    for (std::int16_t n : {0, -1, -5, -32768}) {
        store.AreaBuffer = held;
        OpenAndReadRecord(store, n);
        LoadArea(store, n);
        StoreArea(store, n);
        // No file is open here, and with area 1 this call would be failure 52. Numbers below one
        // must therefore be turned away before the check for an open file.
        ReadRecord(store, n);
        WriteRecord(store, n);
        WriteRecordAndClose(store, n);
        ClearAndWriteRecord(store, n);
        EXPECT_FALSE(store.AreaFile.IsOpen()) << n;
        EXPECT_FALSE(fs::exists(DataFile())) << n;
        EXPECT_EQ(BytesOf(store.AreaBuffer), BytesOf(held)) << n;
    }
    // With the file open: nothing is read, written, cleared or closed.
    WriteRecords({RandomRecord(71)});
    OpenAreaFile(store);
    // WriteRecordAndClose must not close the file for a number below one, so the handle itself is
    // kept and compared after the calls.
    const platform::File::NativeHandle open = store.AreaFile.native();
    for (std::int16_t n : {0, -1, -32768}) {
        store.AreaBuffer = held;
        ReadRecord(store, n);
        WriteRecord(store, n);
        ClearAndWriteRecord(store, n);
        WriteRecordAndClose(store, n);
        EXPECT_EQ(store.AreaFile.native(), open) << n;
        EXPECT_EQ(BytesOf(store.AreaBuffer), BytesOf(held)) << n;
    }
    EXPECT_EQ(CountAreas(store), 1);
    CloseAreaFile(store);
    EXPECT_EQ(ReadBytes(DataFile()), BytesOf(RandomRecord(71)));
}

// The loop's opening: the file whose identity the backup check took, and whole records of
// it only. Another process shortens, replaces and deletes the file between two areas.
TEST_F(AreaFileTest, LoopOpensOnlyTheBackedUpFileAndReadsOnlyWholeRecords) {
    WriteRecords({RandomRecord(60), RandomRecord(61), RandomRecord(62)});
    platform::FileOpen compared =
        platform::OpenFile(store.files.dataFile, platform::Access::ReadOnly);
    ASSERT_TRUE(compared.identity.known);
    store.backedUpFile = compared.identity;
    compared.file.Close();
    const auto expectFailureAt = [&](int number, AreaStorePosition position, std::int16_t area) {
        try {
            OpenAndReadRecord(store, area, AreaFileOpening::BackedUpFile);
            ADD_FAILURE() << "expected failure " << number << ", area " << area << " was read";
        } catch (const RunStop& failure) {
            EXPECT_EQ(ExitStatusFor(failure.number), number);
            EXPECT_EQ(FailureLocation(failure.site), FailureLocation(AreaStoreSite(position)));
        }
        CloseAreaFile(store);
    };

    OpenAndReadRecord(store, 3, AreaFileOpening::BackedUpFile);
    EXPECT_EQ(BytesOf(store.AreaBuffer), BytesOf(RandomRecord(62)));
    CloseAreaFile(store);

    // Shortened into record 3: record 2 still reads, record 3 is input past the end and the
    // file keeps its new length.
    const std::uintmax_t shortened = 2 * 4096 + 100;
    fs::resize_file(DataFile(), shortened);
    OpenAndReadRecord(store, 2, AreaFileOpening::BackedUpFile);
    EXPECT_EQ(BytesOf(store.AreaBuffer), BytesOf(RandomRecord(61)));
    CloseAreaFile(store);
    expectFailureAt(62, AreaStorePosition::ReadData, 3);
    EXPECT_EQ(fs::file_size(DataFile()), shortened);

    // Replaced by a copy renamed over it: another file, refused at the open.
    const Bytes copy = ReadBytes(DataFile());
    WriteBytes(root / "MWORK" / "NEW.DAT", copy);
    fs::rename(root / "MWORK" / "NEW.DAT", DataFile());
    expectFailureAt(70, AreaStorePosition::OpenDataFile, 1);
    EXPECT_EQ(ReadBytes(DataFile()), copy);

    // Deleted: not made again.
    fs::remove(DataFile());
    expectFailureAt(53, AreaStorePosition::OpenDataFile, 1);
    EXPECT_FALSE(fs::exists(DataFile()));
}

TEST_F(AreaFileTest, OperationsWithoutAnOpenFileAreFailure52) {
    WriteRecords({RandomRecord(80)});
    OpenAndReadRecord(store, 0);  // opens nothing
    ExpectStoreFailure(52, [&] { CountAreas(store); });
    ExpectStoreFailure(52, [&] { ReadRecord(store, 1); });
    ExpectStoreFailure(52, [&] { WriteRecord(store, 1); });
    ExpectStoreFailure(52, [&] { ClearAndWriteRecord(store, 1); });
    ExpectStoreFailure(52, [&] { WriteRecordAndClose(store, 1); });
    EXPECT_EQ(ReadBytes(DataFile()), BytesOf(RandomRecord(80)));
}

TEST_F(AreaFileTest, SecondCloseDoesNothing) {
    WriteRecords({RandomRecord(90)});
    OpenAreaFile(store);
    CloseAreaFile(store);
    EXPECT_FALSE(store.AreaFile.IsOpen());
    // A file opened by someone else meanwhile must survive the second close.
    const platform::FileOpen other =
        platform::OpenFile(store.files.dataFile.text(), platform::Access::ReadOnly);
    ASSERT_EQ(other.refusal, platform::Refusal::None);
    // The file opened above may have received the handle value that the first close released. If
    // the store kept its old handle and closed it again, the length queries below would be
    // refused.
    CloseAreaFile(store);
    EXPECT_EQ(platform::LengthOf(other.file).refusal, platform::Refusal::None);
    EXPECT_EQ(platform::LengthOf(other.file).bytes, 4096);
}

TEST_F(AreaFileTest, EverySetterReachesTheFileAndNothingElseChanges) {
    std::vector<AreaRecord> originals;
    for (std::uint32_t seed : {300u, 301u, 302u})
        originals.push_back(RandomRecord(seed));
    // The crafted record has text without NULs and unused flag bits set, so a setter that tidied
    // up neighbouring bytes would be noticed.
    originals.push_back(CraftedRecord());
    Bytes original;
    for (const AreaRecord& r : originals) {
        original.insert(original.end(), r.bytes.begin(), r.bytes.end());
    }
    for (const SetterCase& setter : EverySetter()) {
        for (std::int16_t n = 1; n <= 4; ++n) {
            // The file is restored for every pairing of setter and record, so changes cannot add
            // up or hide one another.
            WriteBytes(DataFile(), original);
            OpenAndReadRecord(store, n);
            setter.apply(store.AreaBuffer);
            WriteRecordAndClose(store, n);

            Bytes expected = original;
            // The expectation patches a copy of the whole file at the record's start. For Word2 in
            // record 3 that is 8192 + 1258 = 9450, where 0x1234 is stored as 0x34 and then 0x12.
            setter.expect(expected, static_cast<std::size_t>(n - 1) * 4096);
            ASSERT_EQ(ReadBytes(DataFile()), expected) << setter.name << " record " << n;
        }
    }
}

TEST_F(AreaFileTest, FlagBit4WriteBackChangesAtMostThatBit) {
    AreaRecord set = CraftedRecord();
    // Bit 4 is 0x10 and the crafted byte is 0xE0, so this record starts at 0xF0 and the other at
    // 0xE0. Setting the bit must bring both to 0xF0 with bits 5 to 7 kept.
    set.bytes[1262] = 0x10 | 0xE0;
    WriteRecords({CraftedRecord(), set});
    const Bytes original = ReadBytes(DataFile());
    for (std::int16_t n : {1, 2}) {
        OpenAndReadRecord(store, n);
        SetFlagBit4(store.AreaBuffer, 1);
        WriteRecordAndClose(store, n);
    }
    Bytes expected = original;
    expected[1262] = 0xF0;  // the first record gains the bit; the second already had it
    EXPECT_EQ(ReadBytes(DataFile()), expected);
}

TEST_F(AreaFileTest, MissingMworkDirectoryIsFailure76) {
    fs::remove(root / "MWORK");
    // The default opening creates a missing data file but not the directory it belongs in.
    ExpectStoreFailure(76, [&] { OpenAndReadRecord(store, 1); });
    EXPECT_FALSE(fs::exists(root / "MWORK"));
}

TEST_F(AreaFileTest, WildcardInBasePathIsFailure64) {
    WriteRecords({RandomRecord(95)});
    // The last pattern is cancelled by the .. after it and would lead back to the existing data
    // file, yet a wildcard anywhere in the path is still refused.
    for (const char* wild : {"*", "?", "MW?RK\\..\\"}) {
        UseBasePath(root.string() + "\\" + wild);
        ExpectStoreFailure(64, [&] { OpenAreaFile(store); });
    }
}

TEST_F(AreaFileTest, DataFileThatIsADirectoryIsFailure75) {
    // Puts a directory where the data file belongs, so the name exists but cannot be opened as a
    // file.
    fs::create_directories(DataFile());
    ExpectStoreFailure(75, [&] { OpenAndReadRecord(store, 1); });
}

}  // namespace
}  // namespace areaflag::testing
