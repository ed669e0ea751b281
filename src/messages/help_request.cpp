/*
 * Sorts a command tail without printing anything: HelpRequestOf tells whether the whole tail is a
 * help or version word, and RunRequestOf strips leading switches and keeps the rest as the file
 * name. A tail should go through HelpRequestOf first, since RunRequestOf would return "--version"
 * as a file name.
 */
#include "messages/help_request.h"

#include <algorithm>
#include <cstring>

namespace areaflag {

HelpRequest HelpRequestOf(const Text& words) {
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
    // A longer word that merely starts like a switch is refused: in "-quick" the character after
    // "-q" is "u", not a blank.
    if (tail.compare(0, length, word) != 0 || (tail.size() > length && tail[length] != ' '))
        return false;
    taken = std::min(tail.size(), length + 1);
    return true;
}

}  // namespace

RunRequest RunRequestOf(const Text& commandTail) {
    struct Switch {
        const char* word;
        bool RunRequest::*flag;
    };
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
    // Starts the table over after each match and stops at the first pass without one. From "--undo
    // -n A.CFG" it takes 7 characters, then 3, and leaves "A.CFG".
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
    // Trailing blanks are not dropped from the name.
    request.configName = tail;
    return request;
}

}  // namespace areaflag
