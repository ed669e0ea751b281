#pragma once

#include <cstddef>
#include <optional>

#include "console/console.h"

namespace areaflag {

// What a run holds at most at one time: the screen model of a large terminal (two bytes a
// cell), the record buffer, and room for the texts of the configuration and of the
// commands built from it. Rounded up generously; it is still well under a MiB.
constexpr std::size_t RunMemoryBytes = 512 * 1024;

// Start-up: the requirement tests (a failing one writes its message to standard output
// and leaves the console unmade), then the display set up with a hidden cursor.
std::optional<Console> StartUp();

}  // namespace areaflag
