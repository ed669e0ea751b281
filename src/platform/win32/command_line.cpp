/*
 * Cuts the program's name off a command line and hands back the rest untouched, its leading blank
 * included.
 */
#include "platform/win32/command_line.h"

namespace areaflag::platform {

std::string TailAfterProgramName(const std::string& commandLine) {
    std::size_t at = 0;
    if (!commandLine.empty() && commandLine[0] == '"') {
        const std::size_t closing = commandLine.find('"', 1);
        // For `"a b" /x` the closing quote is at 4 and the tail " /x" starts at 5; without a
        // closing quote the tail is empty.
        at = closing == std::string::npos ? commandLine.size() : closing + 1;
    } else {
        at = commandLine.find_first_of(" \t");
        if (at == std::string::npos)
            at = commandLine.size();
    }
    return commandLine.substr(at);
}

}  // namespace areaflag::platform
