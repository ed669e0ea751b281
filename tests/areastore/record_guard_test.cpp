// The guard of each area of the loop, on the real platform: a record another handle holds
// locked is failure 70 at the lock, naming the area, before anything of it is read; a
// write into a file cut short below the area is found before the next area, and the
// records it may have made up are named.
#include "areastore/record_guard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "area_test_support.h"
#include "areastore/area_sites.h"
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

    // The failure the operation raises; fails the test when it completes.
    template <typename Operation>
    Failure FailureOf(Operation operation) {
        try {
            operation();
        } catch (const Failure& failure) {
            return failure;
        }
        ADD_FAILURE() << "the operation completed";
        return Failure{FailureNumber::OtherRefusal, {}};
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
    const Failure failure =
        FailureOf([&] { OpenAndReadRecord(store, 5, AreaFileOpening::BackedUpFile); });
    EXPECT_EQ(ExitStatusFor(failure.number), 70);
    EXPECT_EQ(FailureLocation(failure.site), 65549u);
    EXPECT_EQ(failure.detail.area, 5);
    EXPECT_EQ(BytesOf(store.AreaBuffer), Bytes(AreaRecordSize, 0xAA)) << "the record was read";
    // The record next to it is free.
    OpenAndReadRecord(store, 6, AreaFileOpening::BackedUpFile);
    EXPECT_EQ(BytesOf(store.AreaBuffer), BytesOf(RandomRecord(505)));
    CloseAreaFile(store);
}

TEST_F(RecordGuardTest, WriteIntoAFileCutBelowTheAreaIsFoundBeforeTheNextArea) {
    BackedUpRecords(20);
    OpenAndReadRecord(store, 15, AreaFileOpening::BackedUpFile);
    fs::resize_file(DataFile(), 10 * AreaRecordSize);  // another program's cut
    WriteRecordAndClose(store, 15);
    ASSERT_EQ(fs::file_size(DataFile()), 15 * AreaRecordSize);
    const Failure failure =
        FailureOf([&] { OpenAndReadRecord(store, 16, AreaFileOpening::BackedUpFile); });
    EXPECT_EQ(ExitStatusFor(failure.number), 62);
    EXPECT_EQ(FailureLocation(failure.site), 65543u);
    EXPECT_EQ(failure.detail.area, 16);
    EXPECT_EQ(failure.detail.madeUpFirst, 11);
    EXPECT_EQ(failure.detail.madeUpLast, 15);
}

TEST_F(RecordGuardTest, FileThatKeepsItsLengthThroughTheLoopPassesTheCheck) {
    BackedUpRecords(6);
    for (std::int16_t area = 1; area <= 6; ++area) {
        OpenAndReadRecord(store, area, AreaFileOpening::BackedUpFile);
        WriteRecordAndClose(store, area);
    }
    CheckLastAreaWrite(store);
    EXPECT_EQ(fs::file_size(DataFile()), 6 * AreaRecordSize);
}

// When the area written was the file's last record, the cut and the write leave the file
// as long as before: where the file system keeps holes, the hole the write left behind it
// tells, once the loop is over. A file system that fills the gap with zeros (Windows)
// cannot tell this from a file that held zeros there.
TEST_F(RecordGuardTest, CutBelowTheLastRecordIsFoundByTheHoleItLeaves) {
    BackedUpRecords(20);
    OpenAndReadRecord(store, 20, AreaFileOpening::BackedUpFile);
    fs::resize_file(DataFile(), 10 * AreaRecordSize);
    WriteRecordAndClose(store, 20);
#ifdef _WIN32
    CheckLastAreaWrite(store);
#else
    const Failure failure = FailureOf([&] { CheckLastAreaWrite(store); });
    EXPECT_EQ(ExitStatusFor(failure.number), 62);
    EXPECT_EQ(failure.detail.madeUpFirst, 11);
    EXPECT_EQ(failure.detail.madeUpLast, 20);
#endif
}

}  // namespace
}  // namespace areaflag::testing
