/*
 * Builds the help and version texts as strings of whole lines and prints nothing itself. The build
 * platform picks one Purpose and one Guide, and UsageText sets them among parts that are the same
 * on both systems.
 */
#include "usage.h"

#include "messages/help.h"

namespace areaflag::cmd {

namespace {

// What the program is for, how it takes names and where it is told more, on the system
// it was built for.
#ifdef _WIN32
const char Guide[] = "See README.txt.\n";
const char Purpose[] =
    "The safe COPY for restoring and keeping areaflag's backup on Windows. COPY\n"
    "copies SOURCE to TARGET byte for byte; TARGET is replaced through a temporary\n"
    "file, so an old TARGET survives a failed copy.\n"
    "\n"
    "Names go to Windows as they stand.\n";
#else
const char Guide[] = "See areaflag-cmd(1).\n";
const char Purpose[] =
    "The command interpreter that COMSPEC names for areaflag's backup on POSIX\n"
    "systems. COPY copies SOURCE to TARGET byte for byte; TARGET is replaced\n"
    "through a temporary file, so an old TARGET survives a failed copy.\n"
    "\n"
    "Names are DOS names: \"\\\" and \"/\" separate, letters do not count, a new\n"
    "file is named in upper case, and drive <letter>: is the directory in\n"
    "AREAFLAG_DRIVE_<letter>.\n";
#endif

}  // namespace

std::string UsageText() {
    // The explicit std::string makes the first + a string concatenation, since two character
    // arrays cannot be added. The pieces are joined as they stand, so Purpose and Guide must each
    // end with a line feed.
    return std::string(
               "Usage: areaflag-cmd /C COPY [/A | /B | /V | /Y | /-Y] SOURCE TARGET\n"
               "       areaflag-cmd --help | --version\n"
               "\n") +
           Purpose +
           "\n"
           "Exit status: 0 when the file was copied, 1 on any failure or other command.\n"
           "\n" +
           Guide;
}

std::string VersionText() {
    std::string text;
    // VersionLines gives the lines without their ends; each gets its line feed here.
    for (const std::string& line : VersionLines("areaflag-cmd"))
        text += line + "\n";
    return text;
}

}  // namespace areaflag::cmd
