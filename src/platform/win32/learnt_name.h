#pragma once

#include <string>

#include "platform/files.h"

namespace areaflag::platform {

// What a prepared name holds on Windows: names go to the system as they stand, which finds
// them whatever the case of their letters, so there is nothing to learn but whether the
// name can be used at all and the name without its double quotes.
struct FileName::Learnt {
    Refusal refusal = Refusal::None;
    std::string literalPath;
};

}  // namespace areaflag::platform
