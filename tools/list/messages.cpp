#include "messages.h"

#include <cstdio>

#include "messages/shown_text.h"
#include "platform/text_encoding.h"

namespace areaflag::list {

namespace {

void WriteError(const std::string& line) {
    // What went to standard output so far comes first, as it was written first.
    std::fflush(stdout);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace

std::string Shown(const std::string& name) {
    return ShownText(name, platform::EncodingOfLocale());
}

void FileNote(const std::string& name, const std::string& what) {
    WriteError("areaflag-list: " + Shown(name) + ": " + what + "\n");
}

int FileError(const std::string& name, const std::string& what) {
    FileNote(name, what);
    return ExitUsageOrFile;
}

int UsageError(const std::string& what) {
    WriteError("areaflag-list: " + what + " (see areaflag-list --help)\n");
    return ExitUsageOrFile;
}

}  // namespace areaflag::list
