// areaflag-list: shows the areas of a data file, what a run of areaflag on a
// configuration would change, and what differs between two data files. It reads only.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "arguments.h"
#include "messages.h"
#include "messages/help.h"
#include "modes.h"
#include "platform/standard_streams.h"

namespace {

// The exit statuses named in this text repeat values set elsewhere: 0, 1 and 2 are ExitGood,
// ExitOtherBytes and ExitUsageOrFile in messages.h, so a change there needs one here. The #ifdef
// parts are chosen when the program is built, so each platform prints only its own wording.
const char Usage[] =
    "Usage: areaflag-list [--csv] [--raw] FILE [FIRST [LAST]]\n"
    "       areaflag-list [--csv] [--raw] --config RUN.CFG\n"
    "       areaflag-list [--csv] [--raw] --compare OLD NEW\n"
    "       areaflag-list [--csv] [--raw] --show N FILE\n"
    "\n"
    "Shows area records of an area data file (MWORK\\FAREA.DAT) and changes nothing.\n"
    "\n"
    "  FILE [FIRST [LAST]]  one row per area: its number, bit 4 of Flags, bits 0\n"
    "                       to 3, and ShortText; areas FIRST to LAST (default: all)\n"
    "  --config RUN.CFG     what areaflag would do with this configuration: its\n"
    "                       checks and messages, then bit 4 of each area of the\n"
    "                       range now and after the run, and how many would change\n"
    "                       (exit 1: the run would stop, 3: COMSPEC it cannot know)\n"
    "  --compare OLD NEW    the areas whose bit 4 differs, and whether any other\n"
    "                       byte differs (exit 0: bit 4 only, 1: other bytes too)\n"
    "  --show N FILE        every field of area N by its name, one a line: the\n"
    "                       texts, Word1 to Word4 in decimal, bits 0 to 4 of Flags\n"
    "  --csv                comma-separated values with one header row; a cell\n"
    "                       that a spreadsheet would run as a formula begins\n"
    "                       with '\n"
    "  --raw                texts as their bytes' values (<HH> from 0x80 on);\n"
#ifdef _WIN32
    "                       in a console of code page 437 or UTF-8 (CHCP 65001)\n"
    "                       they show as the characters DOS showed\n"
#else
    "                       in a UTF-8 locale they show as the characters of\n"
    "                       code page 437, as DOS showed them\n"
#endif
    "  --help, -h, -?, /?, --version\n"
    "\n"
#ifdef _WIN32
    "Names go to Windows as they stand (C:\\BBS\\MWORK\\FAREA.DAT, letters in any\n"
    "case).\n"
#else
    "Names may be DOS names (C:\\BBS\\MWORK\\FAREA.DAT, letters in any case) or\n"
    "host paths.\n"
#endif
    "Exit status 2: a usage error or a file that cannot be read.\n";

// The rows are of no use unless they all got out: a listing written to a full disk must
// not end as if it were complete.
int AfterOutput(int status) {
    // Both tests are needed: fflush reports a failure of what is still buffered, while ferror
    // remembers an earlier write that failed, after which a last flush may well succeed.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fputs("areaflag-list: standard output: write error\n", stderr);
        // This replaces whatever the mode returned: a comparison that ended with 1 on a full disk
        // exits with 2.
        return areaflag::list::ExitUsageOrFile;
    }
    return status;
}

// Turns the command line into an exit status. The modes write their own error lines and return the
// status, so nothing is added to it here.
int Run(int argc, char** argv) {
    using namespace areaflag::list;
    try {
#ifdef _WIN32
        constexpr bool UnquotedNames = true;
#else
        constexpr bool UnquotedNames = false;
#endif
        const ParsedArguments parsed =
            ParseArguments(std::vector<std::string>(argv + 1, argv + argc), UnquotedNames);
        // Tested before the mode is looked at: Arguments starts out as Mode::List, so a faulty
        // line could otherwise run as a listing.
        if (!parsed.error.empty())
            return UsageError(parsed.error);
        const Arguments& args = parsed.arguments;
        // Each case returns. With no default, a compiler that checks switches over enums can warn
        // when a new Mode has no case here.
        switch (args.mode) {
            case Mode::Help:
                std::fputs(Usage, stdout);
                return ExitGood;
            case Mode::Version:
                for (const std::string& line : areaflag::VersionLines("areaflag-list"))
                    std::printf("%s\n", line.c_str());
                return ExitGood;
            case Mode::List:
                return ListAreas(args);
            case Mode::Rehearse:
                return RehearseRun(args);
            case Mode::Compare:
                return CompareFiles(args);
            case Mode::Show:
                return ShowArea(args);
        }
    } catch (const std::bad_alloc&) {
        // A fixed text through fputs, as building a std::string here could itself run out of
        // memory.
        std::fputs("areaflag-list: out of memory\n", stderr);
    }
    // Reached after the bad_alloc handler, so running out of memory exits with 2.
    return ExitUsageOrFile;
}

}  // namespace

int main(int argc, char** argv) {
    // Before any file is opened, so that no data file can become standard output or error.
    areaflag::platform::OpenMissingStandardStreams();
    // Run has returned, and its tables and files are destroyed, before AfterOutput checks the
    // stream. Help and version text pass the same check.
    return AfterOutput(Run(argc, argv));
}
