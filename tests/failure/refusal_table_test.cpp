// The refusal table: every kind of refusal the platform reports has its failure number,
// and raising one throws that number with the caller's site.
#include "failure/refusal_table.h"

#include <gtest/gtest.h>

#include <utility>

namespace areaflag {
namespace {

// Pins the number that each listed platform refusal turns into, and shows that RaiseRefusal brings
// number and site out in a Failure. Both tests go through ExitStatusFor, so a changed number shows
// up as a changed exit status.
TEST(RefusalTableTest, EachKindHasItsFailureNumber) {
    using platform::Refusal;
    const std::pair<Refusal, int> table[] = {
        {Refusal::FileNotFound, 53},      {Refusal::PathNotFound, 76},
        {Refusal::TooManyOpenFiles, 67},  {Refusal::AccessDenied, 75},
        {Refusal::SharingViolation, 70},  {Refusal::ReplacedFile, 70},
        {Refusal::WriteProtected, 70},    {Refusal::DriveNotReady, 71},
        {Refusal::DriveInvalid, 68},      {Refusal::ReadWriteFault, 72},
        {Refusal::GeneralFailure, 57},    {Refusal::NotSameDevice, 74},
        {Refusal::InsufficientMemory, 7}, {Refusal::BadEnvironment, 241},
        {Refusal::PrinterOutOfPaper, 27}, {Refusal::BadFileName, 64},
        {Refusal::DiskFull, 61},          {Refusal::Other, 51},
        {Refusal::ForeignHardLink, 75},
    };
    for (const auto& [refusal, number] : table) {
        // The kind is printed because the number alone may not tell the row: 70 stands in three
        // rows and 75 in two.
        EXPECT_EQ(ExitStatusFor(FailureNumberFor(refusal)), number) << static_cast<int>(refusal);
    }
}

TEST(RefusalTableTest, RaiseRefusalThrowsTheNumberOfTheKindAtTheSite) {
    const FailureSite site{AreaStoreModule, 2};
    try {
        RaiseRefusal(platform::Refusal::PathNotFound, site);
        // Without this line a RaiseRefusal that returned would pass the test, since the other
        // checks run only in the handler.
        ADD_FAILURE() << "RaiseRefusal returned";
    } catch (const Failure& failure) {
        EXPECT_EQ(ExitStatusFor(failure.number), 76);
        EXPECT_EQ(FailureLocation(failure.site), 65538u);
    }
}

}  // namespace
}  // namespace areaflag
