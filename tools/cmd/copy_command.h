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

// What a command given as separate words asks for (a shell's `COPY "$src" "$dst"`): each
// word as it stands, never split again and with no quote taken out of it, so that a
// name is exactly the word that was passed. A slash and one letter is still a switch.
CopyRequest ParseSeparateWords(const std::vector<std::string>& words);

// Runs the request and returns the exit status: 0 when the file was copied, 1 on any
// failure. Prints "        1 file(s) copied" or one error line to `out`.
int RunCopy(const CopyRequest& request, TextEncoding encoding, std::string& out);

}  // namespace areaflag::cmd
