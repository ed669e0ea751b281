// The colour sequences of the POSIX terminal renderer.
#include "platform/posix/terminal_vt.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace areaflag::testing {
namespace {

TEST(ConsolePlatform, ColourAttributesBecomeSgrSequences) {
    struct Case {
        std::uint8_t colour;
        const char* sgr;
    };
    const Case cases[] = {
        {0x07, "\x1b[0;37;40m"},    // light grey on black
        {0x1F, "\x1b[0;97;44m"},    // white on blue
        {0x4E, "\x1b[0;93;41m"},    // yellow on red
        {0x70, "\x1b[0;30;47m"},    // black on light grey
        {0x8A, "\x1b[0;92;40;5m"},  // blinking light green
        {0x36, "\x1b[0;33;46m"},    // brown on cyan
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::SgrForColour(c.colour), c.sgr) << int(c.colour);
    }
}

}  // namespace
}  // namespace areaflag::testing
