#pragma once

// What the program says about itself: the help and version requests, the usage and the
// version lines.

#include <vector>

#include "text/text.h"

namespace areaflag {

// What a command tail that asks about the program itself wants answered.
enum class HelpRequest { None, Usage, Version };

// The words, with blanks at both ends dropped, ask for the usage when they are exactly
// "--help", "-h", "-?" or "/?", and for the version when they are exactly "--version".
// cmd.exe leaves the blank before a "|" or ">" in a program's command tail
// (AREAFLAG /? | MORE), so a tail ending in blanks asks the same. Anything else asks
// nothing: "--HELP", "-help", "/?x" or "--help x".
HelpRequest HelpRequestOf(const Text& words);

// A command tail that names a configuration file, with the switches in front of it:
// "-n" or "--dry-run" for a dry run, "-q" or "--quiet" for a run without progress lines,
// "--undo" for an undo of the last run, in any order, each followed by one blank; on
// Windows "/n" or "/N", "/q" or "/Q" and "/undo" or "/UNDO" as well, as its programs take
// switches. The rest of the tail, leading blanks dropped, is
// the file's name as it stands, so that "./-n" reaches a file of that name.
struct RunRequest {
    bool dryRun = false;
    bool quiet = false;
    bool undo = false;
    Text configName;
};
RunRequest RunRequestOf(const Text& commandTail);

// The usage, each line without its line end.
std::vector<Text> UsageLines();

// Prints the usage or the version on standard output when the tail asks for one (see
// HelpRequestOf), and says whether it did. Nothing else is touched: no screen, no break
// keys, no file. Every other tail names the configuration file, even one that starts
// with "-" ("./--help" reaches a file of that name).
bool AnswerHelpRequest(const Text& commandTail);

// What --version prints for each of the programs: the program's name and the version,
// then the copyright and the licence; each line without its line end.
std::vector<Text> VersionLines(const Text& program);

}  // namespace areaflag
