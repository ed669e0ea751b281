#pragma once

#include <cstddef>

namespace areaflag::platform {

// Where standard output goes: a terminal (on Windows a console) or not (a file, a pipe,
// NUL), and how many columns wide that terminal is, 0 when it tells no width.
struct OutputTerminal {
    bool isTerminal = false;
    std::size_t columns = 0;
};

OutputTerminal StandardOutputTerminal();

}  // namespace areaflag::platform
