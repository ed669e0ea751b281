#pragma once

#include <string>
#include <vector>

#include "messages/shown_text.h"

namespace areaflag::cmd {

// What one command line asks for, once split at blanks outside double quotes.
struct CopyRequest {
    bool isCopy = false;    // the first word is COPY (any case)
    std::string badSwitch;  // a switch COPY does not know, if any
    std::vector<std::string> paths;
};

CopyRequest ParseCommandLine(const std::string& commandLine);

// Runs one command line and returns the exit status: 0 when the file was copied, 1 on
// any failure. Prints "        1 file(s) copied" or one error line to `out`.
int RunCommandLine(const std::string& commandLine, TextEncoding encoding, std::string& out);

}  // namespace areaflag::cmd
