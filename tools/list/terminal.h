#pragma once

#include <cstddef>

namespace areaflag::list {

// The width of the terminal that standard output goes to, or 0 when standard output is
// no terminal (a file, a pipe): then nothing is cut.
std::size_t OutputTerminalColumns();

}  // namespace areaflag::list
