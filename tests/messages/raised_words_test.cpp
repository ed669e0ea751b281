// The words a failure is raised with keep the names and texts they quote apart from the
// program's own text, and are shown once, with the encoding of the run.

#include <gtest/gtest.h>

#include <string>

#include "failure/failure_table.h"
#include "messages/describe.h"

namespace areaflag::testing {
namespace {

TEST(RaisedWordsTest, EachPartIsShownByItsFormWithTheRunsEncoding) {
    const std::string name =
        "C:\\B\xC3\xA9"
        "\x1B[2J";
    const Words words = "cannot open " + Shown(name) + ": got " + QuotedText("a\"b") + " ^[";
    EXPECT_EQ(SayWords(words, TextEncoding::Utf8),
              "cannot open C:\\B\xC3\xA9^[[2J: got \"a<22>b\" ^[");
    EXPECT_EQ(SayWords(words, TextEncoding::Ascii),
              "cannot open C:\\B<C3><A9>^[[2J: got \"a<22>b\" ^[");
}

TEST(RaisedWordsTest, TheNameAsGivenIsAddedOnlyWhereThePathDoesNotShowIt) {
    struct Case {
        const char* name;
        const char* shownAs;
        const char* said;
    };
    const Case cases[] = {
        {"RUN.CFG", "/srv/bbs/RUN.CFG", " (named \"RUN.CFG\")"},
        {"/srv/bbs/RUN.CFG", "/srv/bbs/RUN.CFG", ""},
        {"", "/srv/bbs/RUN.CFG", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SayWords(NamedUnlessShownAs("named ", c.name, c.shownAs), TextEncoding::Utf8),
                  c.said)
            << c.name;
    }
}

TEST(RaisedWordsTest, AFailureRaisedWithoutWordsIsToldByItsNumber) {
    try {
        RaiseRefusal(Refusal::AccessDenied, FailureSite{MainModule, 3});
        ADD_FAILURE() << "RaiseRefusal returned";
    } catch (const RunStop& failure) {
        EXPECT_EQ(Describe(failure, TextEncoding::Utf8), FailureNumberWords(failure.number));
        EXPECT_EQ(failure.refusal, Refusal::AccessDenied);
    }
}

}  // namespace
}  // namespace areaflag::testing
