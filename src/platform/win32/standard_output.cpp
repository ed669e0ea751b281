/*
 * Builds output lines ending in CR LF and hands them to WriteToStandardHandle, a whole batch as
 * one string, a single error line by itself.
 */
#include "platform/standard_output.h"

#include "platform/win32/write_fully.h"

namespace areaflag::platform {

void WriteOutputLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    WriteToStandardHandle(STD_OUTPUT_HANDLE, text);
}

void WriteErrorLine(const std::string& line) {
    WriteToStandardHandle(STD_ERROR_HANDLE, line + "\r\n");
}

}  // namespace areaflag::platform
