// The guard of each area of the loop, on the real platform: a record another handle holds
// locked is failure 70 at the lock, naming the area, before anything of it is read; a
// write into a file cut short below the area is found before the next area or after the
// loop, and the records it may have made up are named; a file nobody cut passes.
#include "areastore/record_guard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "area_test_support.h"
#include "areastore/area_record.h"
#include "areastore/area_sites.h"
#include "messages/describe.h"
#include "platform/locks.h"

namespace areaflag::testing {
namespace {

namespace fs = std::filesystem;

class RecordGuardTest : public DataDirectory {
  protected:
    // A data file of `count` random records, taken as the file that was backed up.
    void BackedUpRecords(int count) {
        std::vector<AreaRecord> records;
        for (int i = 0; i < count; ++i)
            records.push_back(RandomRecord(static_cast<std::uint32_t>(500 + i)));
        WriteRecords(records);
        platform::FileOpen backedUp =
            platform::OpenFile(store.files.dataFile, platform::Access::ReadOnly);
        ASSERT_EQ(backedUp.refusal, platform::Refusal::None);
        store.backedUpFile = backedUp.identity;
        store.backedUpHandle = std::move(backedUp.file);
    }

    // A store as a new run starts with, on the same board.
    void FreshStore() {
        AreaStore fresh;
        fresh.files = store.files;
        store = std::move(fresh);
    }

    // The failure the operation raises; fails the test when it completes.
    template <typename Operation>
    RunStop FailureOf(Operation operation) {
        try {
            operation();
        } catch (const RunStop& failure) {
            return failure;
        }
        ADD_FAILURE() << "the operation completed";
        return RunStop{FailureNumber::OtherRefusal, {}, {}, {}, {}};
    }
};

TEST_F(RecordGuardTest, RecordLockedElsewhereIsFailure70AtTheLockBeforeTheRead) {
    BackedUpRecords(8);
    platform::FileOpen other =
        platform::OpenFile(store.files.dataFile, platform::Access::ReadWrite);
    ASSERT_EQ(other.refusal, platform::Refusal::None);
    ASSERT_EQ(platform::LockForWriting(other.file, 4 * AreaRecordSize, AreaRecordSize, 0).refusal,
              platform::Refusal::None);
    store.lockWaitSeconds = 0;
    store.AreaBuffer = RecordFilledWith(0xAA);
    const RunStop failure =
        FailureOf([&] { OpenAndReadRecord(store, 5, AreaFileOpening::BackedUpFile); });
    EXPECT_EQ(ExitStatusFor(failure.number), 70);
    EXPECT_EQ(FailureLocation(failure.site), 65549u);
    EXPECT_NE(Describe(failure, TextEncoding::Ascii).find("cannot lock area 5 of "),
              std::string::npos);
    EXPECT_EQ(BytesOf(store.AreaBuffer), Bytes(AreaRecordSize, 0xAA)) << "the record was read";
    // The record next to it is free.
    OpenAndReadRecord(store, 6, AreaFileOpening::BackedUpFile);
    EXPECT_EQ(BytesOf(store.AreaBuffer), BytesOf(RandomRecord(505)));
    CloseAreaFile(store);
}

// The loop over areas `first` to `last` of the data file, the file cut to `cutTo` bytes
// between the read and the write of area `cutAt` (as another program's cut would come),
// then the check after the loop.
struct LoopCut {
    std::int16_t first, last, cutAt;
    std::uint64_t cutTo;  // the file's length after the cut
};

TEST_F(RecordGuardTest, WriteThatFillsACutIsFoundAndTheAreasFromTheCutOnAreNamed) {
    constexpr std::uint64_t R = AreaRecordSize;
    const struct {
        const char* what;
        LoopCut loop;
        bool atTheEnd;  // found after the loop, not before the next area
        std::int32_t madeUpFirst;
    } cases[] = {
        {"into area 10 while 15 is written", {12, 20, 15, 10 * R}, false, 11},
        {"into the middle of area 5 while 7 is written", {3, 10, 7, 4 * R + 100}, false, 5},
        {"below the file's last record while it is written", {15, 20, 20, 10 * R}, true, 11},
        {"100 bytes short of the end of the record before the last one",
         {15, 20, 20, 19 * R - 100},
         true,
         19},
        {"below the areas of the run", {18, 20, 20, 3 * R}, true, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BackedUpRecords(20);
        const LoopCut& loop = c.loop;
        const RunStop failure = FailureOf([&] {
            for (std::int16_t area = loop.first; area <= loop.last; ++area) {
                OpenAndReadRecord(store, area, AreaFileOpening::BackedUpFile);
                SetFlagBit4(store.AreaBuffer, 1);
                if (area == loop.cutAt)
                    fs::resize_file(DataFile(), loop.cutTo);
                WriteRecordAndClose(store, area, area == loop.last);
            }
            CheckLastAreaWrite(store);
        });
        EXPECT_EQ(ExitStatusFor(failure.number), 62);
        EXPECT_EQ(FailureLocation(failure.site), 65543u);
        const std::string words = Describe(failure, TextEncoding::Ascii);
        const std::string untouched =
            "; nothing of area " + std::to_string(loop.cutAt + 1) + " was written";
        EXPECT_EQ(words.find(untouched) != std::string::npos, !c.atTheEnd)
            << "the area not touched: " << words;
        EXPECT_NE(words.find("areas " + std::to_string(c.madeUpFirst) + " to " +
                             std::to_string(loop.cutAt) + " may now hold"),
                  std::string::npos)
            << words;
        EXPECT_EQ(fs::file_size(DataFile()), loop.cutAt * R) << "nothing after it was written";
        FreshStore();
    }
}

// No cut, whatever else the file holds or the board's programs do: a sparse file whose
// records before the last are holes, records of zeros written as they were, and a board
// program that changes the record before the last once the loop has let it go.
TEST_F(RecordGuardTest, FileNobodyCutPassesTheCheck) {
    constexpr std::int16_t Last = 300;
    const struct {
        const char* what;
        std::int16_t first;
        int on;
        bool changedBehind;
    } cases[] = {
        {"only the last record, after holes", Last, 1, false},
        {"the last records, holes cleared", 290, 0, false},
        {"the last records, holes set", 290, 1, false},
        {"a board program's change behind the loop", 290, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(DataFile());
        {
            std::ofstream out(DataFile(), std::ios::binary);
            const AreaRecord first = RandomRecord(7);
            out.write(reinterpret_cast<const char*>(first.bytes.data()), AreaRecordSize);
        }
        fs::resize_file(DataFile(), (Last - 1) * AreaRecordSize);  // a hole up to the last
        {
            std::ofstream out(DataFile(), std::ios::binary | std::ios::app);
            const AreaRecord last = RandomRecord(8);
            out.write(reinterpret_cast<const char*>(last.bytes.data()), AreaRecordSize);
        }
        platform::FileOpen backedUp =
            platform::OpenFile(store.files.dataFile, platform::Access::ReadOnly);
        ASSERT_EQ(backedUp.refusal, platform::Refusal::None);
        store.backedUpFile = backedUp.identity;
        store.backedUpHandle = std::move(backedUp.file);
        for (std::int16_t area = c.first; area <= Last; ++area) {
            OpenAndReadRecord(store, area, AreaFileOpening::BackedUpFile);
            SetFlagBit4(store.AreaBuffer, c.on);
            WriteRecordAndClose(store, area, area == Last);
            if (c.changedBehind && area == Last - 1) {
                OpenAndReadRecord(store, area, AreaFileOpening::BackedUpFile);
                store.AreaBuffer = RandomRecord(9);  // the program's own new record
                WriteRecord(store, area);
                CloseAreaFile(store);
            }
        }
        CheckLastAreaWrite(store);
        EXPECT_EQ(fs::file_size(DataFile()), Last * AreaRecordSize);
        FreshStore();
    }
}

}  // namespace
}  // namespace areaflag::testing
