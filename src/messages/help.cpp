/*
 * Reads the command tail and holds the texts the program prints about itself. AnswerHelpRequest
 * classifies the tail with HelpRequestOf and prints UsageLines or VersionLines; RunRequestOf
 * splits any other tail into switches and a file name. RunRequestOf does not know the help words
 * and would take "--help" for a file name, so AnswerHelpRequest has to see the tail first.
 */
#include "messages/help.h"

#include <algorithm>
#include <cstring>

#include "platform/standard_streams.h"

namespace areaflag {

HelpRequest HelpRequestOf(const Text& words) {
    // Only the ends are trimmed, so the whole tail has to be one help word: "-n --help" asks for
    // nothing here.
    const Text word = TrimTrailingAny(TrimLeadingSpaces(words), " ");
    for (const char* help : {"--help", "-h", "-?", "/?"}) {
        if (word == help)
            return HelpRequest::Usage;
    }
    return word == "--version" ? HelpRequest::Version : HelpRequest::None;
}

namespace {

// Whether `tail` begins with the switch `word`, alone or before a blank; its length
// with that blank then goes to `taken`.
bool BeginsWithSwitch(const Text& tail, const char* word, std::size_t& taken) {
    const std::size_t length = std::strlen(word);
    // The character after the switch must be a blank or the end, so "-nightly.cfg" stays a file
    // name and is not read as "-n".
    if (tail.compare(0, length, word) != 0 || (tail.size() > length && tail[length] != ' '))
        return false;
    // The blank is counted only if there is one: "-n RUN.CFG" gives 3, while "-n" alone gives 2,
    // which keeps the caller's substr within the tail.
    taken = std::min(tail.size(), length + 1);
    return true;
}

}  // namespace

RunRequest RunRequestOf(const Text& commandTail) {
    struct Switch {
        const char* word;
        // A pointer to the member to set, so that several spellings can share one flag and the
        // loop below needs no branch per switch.
        bool RunRequest::*flag;
    };
    // The order of the rows does not matter: a match must end at a blank or at the end of the
    // tail, so no two rows fit the same tail. A switch added here also needs its line in
    // UsageLines.
    static const Switch switches[] = {
        {"-n", &RunRequest::dryRun},
        {"--dry-run", &RunRequest::dryRun},
        {"-q", &RunRequest::quiet},
        {"--quiet", &RunRequest::quiet},
        {"--undo", &RunRequest::undo},
#if AREAFLAG_SLASH_SWITCHES
        {"/n", &RunRequest::dryRun},
        {"/N", &RunRequest::dryRun},
        {"/q", &RunRequest::quiet},
        {"/Q", &RunRequest::quiet},
        {"/undo", &RunRequest::undo},
        {"/UNDO", &RunRequest::undo},
#endif
    };
    RunRequest request;
    Text tail = TrimLeadingSpaces(commandTail);
    // Each match starts the table over, which lets switches come in any order and repeat. "-q -n
    // RUN.CFG" sets quiet, then dryRun, and the third pass finds nothing in "RUN.CFG" and ends the
    // loop. Every match shortens the tail, so the loop cannot run forever.
    for (bool found = true; found;) {
        found = false;
        for (const Switch& s : switches) {
            std::size_t taken = 0;
            if (BeginsWithSwitch(tail, s.word, taken)) {
                request.*s.flag = true;
                tail = TrimLeadingSpaces(tail.substr(taken));
                found = true;
                break;
            }
        }
    }
    // What is left is the name, inner and trailing blanks included. It is empty when the tail was
    // empty or held nothing but switches.
    request.configName = tail;
    return request;
}

// Builds the text in order, with two parts that depend on the platform. Their macros stand in a
// plain `if`, so they need a value on every platform: an undefined AREAFLAG_SLASH_SWITCHES would
// count as 0 in the #if above but would not compile here.
std::vector<Text> UsageLines() {
    std::vector<Text> lines = {
        "Usage: areaflag [-q | --quiet] CONFIG-FILE",
        "       areaflag -n | --dry-run CONFIG-FILE",
        "       areaflag --undo [-n | --dry-run] CONFIG-FILE",
        "       areaflag --help | --version",
        "",
        "Sets or clears flag bit 4 in a range of the file area records of",
        "<base>\\MWORK\\FAREA.DAT, after backing the file up to FAREA.001 beside it.",
        "CONFIG-FILE holds four lines, each ended by CR LF, for example:",
        "",
        "  C:\\BBS    the base path, the directory that holds MWORK",
        "  ON        ON sets bit 4, OFF clears it",
        "  5         the first area number",
        "  7         the last area number",
        "",
        "-n, --dry-run  tells what a run would do or meet, and writes nothing; exit 0",
        "               would complete, 1 would stop, 3 cannot know (COMSPEC)",
        "-q, --quiet    no progress line per area where the screen is not a terminal",
        "               (a log, a pipe); reports, messages and the last words stay",
        "--undo         undoes the last run: bit 4 back as its backup has it, only where",
        "               the run changed it and nobody since; everything else stays",
    };
    // Windows' programs take switches after a "/" too.
    if (AREAFLAG_SLASH_SWITCHES)
        lines.push_back("/N, /Q, /UNDO  the same as -n, -q and --undo");
    for (const char* line : {
             "",
             "Environment:",
             "  COMSPEC                  the command interpreter that makes the backup (COPY)",
             "  AREAFLAG_BACKUPS         how many backups to keep, FAREA.001 (the newest) to",
             "                           FAREA.00N: 1 to 9, 1 when unset",
             "  AREAFLAG_LOCK_WAIT       seconds to wait for a record another program holds",
             "                           locked: 0 (not at all) to 86400, 30 when unset",
         })
        lines.emplace_back(line);
    // Only POSIX systems map drive letters through the environment.
    if (AREAFLAG_DRIVE_VARIABLES) {
        lines.push_back("  AREAFLAG_DRIVE_<letter>  the directory that drive <letter>: stands for");
        lines.push_back("                           (AREAFLAG_DRIVE_C=/srv/bbs)");
    }
    // AREAFLAG_USAGE_GUIDE must be a string literal, as it is joined to its neighbours at compile
    // time.
    for (const char* line :
         {"", "Exit status: 0 after a complete run, 1 after one of the program's own messages,",
          "and the failure number after a report \"Error <n> at pgm-ctr: <location>\".", "",
          "See " AREAFLAG_USAGE_GUIDE "."})
        lines.emplace_back(line);
    return lines;
}

bool AnswerHelpRequest(const Text& commandTail) {
    switch (HelpRequestOf(commandTail)) {
        case HelpRequest::Usage:
            platform::WriteOutputLines(UsageLines());
            return true;
        case HelpRequest::Version:
            platform::WriteOutputLines(VersionLines("areaflag"));
            return true;
        // None prints nothing and returns false, which tells the caller to go on with the tail as
        // a run.
        case HelpRequest::None:
            break;
    }
    return false;
}

std::vector<Text> VersionLines(const Text& program) {
    // The blank and AREAFLAG_VERSION merge into one literal before the `+` is applied, so the
    // version too has to be a string literal.
    return {
        program + " " AREAFLAG_VERSION,
        "Copyright (c) 2026 the areaflag authors.",
        "License MIT: see " AREAFLAG_LICENSE_PLACE ".",
        "This is free software: you are free to change and redistribute it.",
        "There is NO WARRANTY, to the extent permitted by law.",
    };
}

}  // namespace areaflag
