#include "platform/win32/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace areaflag::platform {
namespace {

TEST(CommandLine, TailIsEverythingAfterTheProgramName) {
    struct Case {
        std::string line;
        std::string tail;
    };
    const Case cases[] = {
        {"areaflag.exe run.cfg", " run.cfg"},
        {"areaflag", ""},
        {"areaflag ", " "},
        {"areaflag\trun.cfg", "\trun.cfg"},
        {"areaflag   my run.cfg  ", "   my run.cfg  "},
        // A quoted name ends at the next quote, blanks and all.
        {"\"C:\\Program Files\\areaflag.exe\" C:\\BBS\\RUN.CFG", " C:\\BBS\\RUN.CFG"},
        {"\"C:\\x y\\areaflag.exe\"run.cfg", "run.cfg"},
        {"\"C:\\never closed run.cfg", ""},
        // Quotes in the tail are the user's and stay.
        {"areaflag \"a b.cfg\"", " \"a b.cfg\""},
        {"C:\\BBS\\areaflag.exe  \"  run.cfg \"", "  \"  run.cfg \""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TailAfterProgramName(c.line), c.tail) << "line [" << c.line << "]";
}

}  // namespace
}  // namespace areaflag::platform
