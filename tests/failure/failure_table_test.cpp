// The failure table: every kind of refusal the platform reports has its failure number,
// every number and kind its words, and raising a refusal throws its number at the site.
#include "failure/failure_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace areaflag {
namespace {

TEST(FailureTableTest, EachKindHasItsFailureNumber) {
    // Several kinds may share a number: 70 and 75 each stand in three rows, so a number alone does
    // not lead back to its kind.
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
        {Refusal::ForeignHardLink, 75},   {Refusal::NameTaken, 75},
    };
    for (const auto& [refusal, number] : table) {
        // The kind's own value is printed on a mismatch, because the number cannot tell which of
        // the rows sharing it failed.
        EXPECT_EQ(ExitStatusFor(FailureNumberFor(refusal)), number) << static_cast<int>(refusal);
    }
    // The one added is for Refusal::None, which has no row: 20 rows need 21 kinds. Only the sizes
    // are compared, so each kind must have just one row.
    EXPECT_EQ(std::size(table) + 1, AllRefusals.size()) << "a kind without its row here";
}

TEST(FailureTableTest, EveryNumberAndKindHasWordsOfItsOwn) {
    std::set<std::string> numberWords;
    for (const FailureNumber number : AllFailureNumbers) {
        const std::string words = FailureNumberWords(number);
        EXPECT_FALSE(words.empty()) << ExitStatusFor(number);
        // insert reports false in second when an earlier number already gave the same words.
        EXPECT_TRUE(numberWords.insert(words).second) << "two numbers say " << words;
    }
    for (const Refusal refusal : AllRefusals) {
        // Two truths are compared, so this fails both when None has words and when another kind
        // has none.
        EXPECT_EQ(std::string(RefusalWords(refusal)).empty(), refusal == Refusal::None);
        // Here None gets no exception: it too must give some text.
        EXPECT_FALSE(std::string(CopyRefusalWords(refusal)).empty());
    }
    // The phrases of DOS's COPY that scripts and operators know.
    EXPECT_STREQ(CopyRefusalWords(Refusal::DiskFull), "Insufficient disk space");
    EXPECT_STREQ(CopyRefusalWords(Refusal::WriteProtected), "Write protect error");
    EXPECT_STREQ(CopyRefusalWords(Refusal::AccessDenied), "Access denied");
}

TEST(FailureTableTest, RaiseRefusalThrowsTheNumberOfTheKindAtTheSite) {
    const FailureSite site{AreaStoreModule, 2};
    try {
        RaiseRefusal(Refusal::PathNotFound, site, "cannot create " + Shown("C:\\FAREA.DAT"));
        // Without this line a RaiseRefusal that returned would skip the handler, and the test
        // would pass with nothing checked.
        ADD_FAILURE() << "RaiseRefusal returned";
    } catch (const RunStop& failure) {
        EXPECT_EQ(ExitStatusFor(failure.number), 76);
        // 65538 is 1 * 65536 + 2, the remainder being the site's 2.
        EXPECT_EQ(FailureLocation(failure.site), 65538u);
        EXPECT_EQ(failure.refusal, Refusal::PathNotFound);
        // An ASSERT, since the lines below index part 1. The plain text is part 0, and the path
        // given to Shown stays a part of its own.
        ASSERT_EQ(failure.words.parts().size(), 2u);
        EXPECT_EQ(failure.words.parts()[1].form, WordForm::Shown);
        EXPECT_EQ(failure.words.parts()[1].text, "C:\\FAREA.DAT");
    }
}

}  // namespace
}  // namespace areaflag
