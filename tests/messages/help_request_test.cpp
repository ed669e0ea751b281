// Which command tails ask for the usage or the version: the words exactly, blanks at both
// ends aside, as cmd.exe leaves one before "|" or ">".

#include <gtest/gtest.h>

#include "messages/help_request.h"

namespace areaflag::testing {
namespace {

TEST(HelpWordsTest, ExactWordsAskBlanksAtTheEndsAside) {
    struct Case {
        const char* tail;
        HelpRequest request;
    };
    const Case cases[] = {
        {"--help", HelpRequest::Usage},
        {"-h", HelpRequest::Usage},
        {"-?", HelpRequest::Usage},
        {"/?", HelpRequest::Usage},
        {"--version", HelpRequest::Version},
        {"/? ", HelpRequest::Usage},
        {"  --help   ", HelpRequest::Usage},
        {"--version ", HelpRequest::Version},
        // Only blanks are dropped, and only at the ends.
        {"--help\t", HelpRequest::None},
        {"\t-h", HelpRequest::None},
        {"/?\r\n", HelpRequest::None},
        {"--help x", HelpRequest::None},
        {"-? -?", HelpRequest::None},
        {"--HELP", HelpRequest::None},
        {"-help", HelpRequest::None},
        {"/?x", HelpRequest::None},
        {"--version2", HelpRequest::None},
        {"./--help", HelpRequest::None},
        {"", HelpRequest::None},
        {"   ", HelpRequest::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelpRequestOf(c.tail), c.request) << '"' << c.tail << '"';
}

}  // namespace
}  // namespace areaflag::testing
