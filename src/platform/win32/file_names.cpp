/*
 * Sorts out and takes apart Windows file names as plain text, without asking the file system
 * whether they exist.
 */
#include "platform/win32/file_names.h"

namespace areaflag::platform {

bool IsBadFileName(const std::string& name) {
    const std::size_t start = name.rfind("\\\\?\\", 0) == 0 ? 4 : 0;
    // The length 3 is spelled out because the set ends in a NUL, which would otherwise be lost as
    // the string's end.
    return name.find_first_of(std::string("*?\0", 3), start) != std::string::npos;
}

std::string NameWithoutQuotes(const std::string& name) {
    std::string bare;
    for (const char c : name) {
        if (c != '"')
            bare += c;
    }
    return bare;
}

std::string DirectoryPrefixOf(const std::string& name) {
    // Either separator counts and the last one wins.
    const std::size_t separator = name.find_last_of("\\/");
    if (separator != std::string::npos)
        return name.substr(0, separator + 1);
    // "C:NAME" names a file in the current directory of drive C.
    if (name.size() >= 2 && name[1] == ':')
        return name.substr(0, 2);
    return std::string();
}

}  // namespace areaflag::platform
