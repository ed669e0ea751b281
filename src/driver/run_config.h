#pragma once

#include <cstdint>

#include "text/text.h"

namespace areaflag {

// What the configuration file gives a run.
struct RunConfig {
    Text fileName;  // the configuration file's name as the command tail gives it
    Text BasePath;  // line 1 exactly as read
    Text SwitchWord;
    std::int16_t SwitchOn = 0;
    Text firstAreaLine;  // line 3 and line 4 as read, for the words about a range
    Text lastAreaLine;
    std::int16_t FirstArea = 0;
    std::int16_t LastArea = 0;
};

// Takes the file name from the command tail, reads the four lines, checks line 2 and
// converts lines 3 and 4. Throws a CheckMessage or raises a failure when it cannot.
RunConfig ReadRunConfig(const Text& commandTail);

}  // namespace areaflag
