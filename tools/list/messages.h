#pragma once

#include <string>

namespace areaflag::list {

constexpr int ExitGood = 0;
constexpr int ExitOtherBytes = 1;  // also: one of areaflag's own check messages
constexpr int ExitUsageOrFile = 2;

// "areaflag-list: NAME: what" on standard error; the name shown safely.
void FileNote(const std::string& name, const std::string& what);
// The same, as the end of the run: returns ExitUsageOrFile.
int FileError(const std::string& name, const std::string& what);
// "areaflag-list: what" and a pointer to --help; returns ExitUsageOrFile.
int UsageError(const std::string& what);

// A name (from the command line or a configuration file) safe to print.
std::string Shown(const std::string& name);

}  // namespace areaflag::list
