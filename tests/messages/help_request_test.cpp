// Which command tails ask for the usage or the version: the words exactly, blanks at both
// ends aside, as cmd.exe leaves one before "|" or ">".

#include <gtest/gtest.h>

#include "messages/help.h"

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

TEST(RunRequestTest, SwitchesInFrontOfTheFileNameInAnyOrder) {
    struct Case {
        const char* tail;
        bool dryRun;
        bool quiet;
        const char* configName;
    };
    const Case cases[] = {
        {"RUN.CFG", false, false, "RUN.CFG"},
        {"  my run.cfg ", false, false, "my run.cfg "},
        {"-n RUN.CFG", true, false, "RUN.CFG"},
        {"--dry-run RUN.CFG", true, false, "RUN.CFG"},
        {"-q RUN.CFG", false, true, "RUN.CFG"},
        {"--quiet RUN.CFG", false, true, "RUN.CFG"},
        {"-q -n RUN.CFG", true, true, "RUN.CFG"},
        {"--dry-run  --quiet   RUN.CFG", true, true, "RUN.CFG"},
        {"-n", true, false, ""},
        // A switch is a word of its own; a file named like one is reached by its directory.
        {"-qx", false, false, "-qx"},
        {"./-q", false, false, "./-q"},
        {"RUN.CFG -q", false, false, "RUN.CFG -q"},
        {"-Q RUN.CFG", false, false, "-Q RUN.CFG"},
#if defined(_WIN32)
        // Windows' programs take "/" switches too.
        {"/n RUN.CFG", true, false, "RUN.CFG"},
        {"/Q /N RUN.CFG", true, true, "RUN.CFG"},
        {"/nRUN.CFG", false, false, "/nRUN.CFG"},
#else
        // Only Windows' programs take "/" switches; here "/n RUN.CFG" is a path.
        {"/n RUN.CFG", false, false, "/n RUN.CFG"},
#endif
    };
    for (const Case& c : cases) {
        const RunRequest request = RunRequestOf(c.tail);
        EXPECT_EQ(request.dryRun, c.dryRun) << '"' << c.tail << '"';
        EXPECT_EQ(request.quiet, c.quiet) << '"' << c.tail << '"';
        EXPECT_EQ(request.configName, c.configName) << '"' << c.tail << '"';
        EXPECT_FALSE(request.undo) << '"' << c.tail << '"';
    }
    // The undo's switch, alone or with the others in any order.
    struct UndoCase {
        const char* tail;
        bool undo;
        bool dryRun;
        const char* configName;
    };
    const UndoCase undoCases[] = {
        {"--undo RUN.CFG", true, false, "RUN.CFG"},
        {"--undo -n RUN.CFG", true, true, "RUN.CFG"},
        {"-n --undo RUN.CFG", true, true, "RUN.CFG"},
        {"--undone RUN.CFG", false, false, "--undone RUN.CFG"},
#if defined(_WIN32)
        {"/undo RUN.CFG", true, false, "RUN.CFG"},
        {"/UNDO /N RUN.CFG", true, true, "RUN.CFG"},
#else
        {"/undo RUN.CFG", false, false, "/undo RUN.CFG"},
#endif
    };
    for (const UndoCase& c : undoCases) {
        const RunRequest request = RunRequestOf(c.tail);
        EXPECT_EQ(request.undo, c.undo) << '"' << c.tail << '"';
        EXPECT_EQ(request.dryRun, c.dryRun) << '"' << c.tail << '"';
        EXPECT_EQ(request.configName, c.configName) << '"' << c.tail << '"';
    }
}

}  // namespace
}  // namespace areaflag::testing
