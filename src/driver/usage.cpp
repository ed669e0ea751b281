/*
 * Answers a command tail that asks about the program instead of naming a configuration file.
 * AnswerHelpRequest sorts the tail with HelpRequestOf, writes the matching lines and reports
 * whether it did; RunProgram then ends with ExitComplete before it sets up anything.
 */
#include "driver/usage.h"

#include "platform/standard_output.h"
#include "text/help_words.h"
#include "text/version_text.h"

namespace areaflag {

std::vector<Text> UsageLines() {
    // Each comma ends an output line; two literals without one between them would join into a
    // single line. The last entry uses that joining on purpose, so AREAFLAG_USAGE_GUIDE must be a
    // string literal. The lines about drives appear only in builds where AREAFLAG_DRIVE_VARIABLES
    // is not 0.
    return {
        "Usage: areaflag CONFIG-FILE", "       areaflag --help | --version", "",
            "Sets or clears flag bit 4 in a range of the file area records of",
            "<base>\\MWORK\\FAREA.DAT, after backing the file up to FAREA.001 beside it.",
            "CONFIG-FILE holds four lines, each ended by CR LF, for example:", "",
            "  C:\\BBS    the base path, the directory that holds MWORK",
            "  ON        ON sets bit 4, OFF clears it", "  5         the first area number",
            "  7         the last area number", "", "Environment:",
            "  COMSPEC                  the command interpreter that makes the backup (COPY)",
#if AREAFLAG_DRIVE_VARIABLES
            "  AREAFLAG_DRIVE_<letter>  the directory that drive <letter>: stands for",
            "                           (AREAFLAG_DRIVE_C=/srv/bbs)",
#endif
            "", "Exit status: 0 after a complete run, 1 after one of the program's own messages,",
            "and the failure number after a report \"Error <n> at pgm-ctr: <location>\".", "",
            "See " AREAFLAG_USAGE_GUIDE ".",
    };
}

// False means that nothing was written and the tail is still to be used as a file name.
bool AnswerHelpRequest(const Text& commandTail) {
    switch (HelpRequestOf(commandTail)) {
        case HelpRequest::Usage:
            platform::WriteOutputLines(UsageLines());
            return true;
        case HelpRequest::Version:
            platform::WriteOutputLines(VersionLines("areaflag"));
            return true;
        case HelpRequest::None:
            break;
    }
    return false;
}

}  // namespace areaflag
