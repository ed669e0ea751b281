#pragma once

#include <string>

namespace areaflag::platform {

// The command tail of a Win32 command line: everything after the program's name, as the
// C runtime finds that name (from a leading quote to the next quote, else up to the
// first blank or tab), and nothing taken away from the rest.
std::string TailAfterProgramName(const std::string& commandLine);

}  // namespace areaflag::platform
