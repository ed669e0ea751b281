// areaflag-cmd: the small command interpreter that COMSPEC names on POSIX systems, and on
// Windows the safe COPY for restoring and keeping the backup. It is started as
// `areaflag-cmd /C <command line>` and knows one command, COPY; asked with --help, -h,
// -?, /? or --version alone, it says what it is.
#include <string>
#include <vector>

#include "copy_command.h"
#include "messages/help_request.h"
#include "platform/process.h"
#include "platform/standard_output.h"
#include "platform/standard_streams.h"
#include "platform/text_encoding.h"
#include "usage.h"

namespace {

// Writes text made of whole lines ended by "\n" to standard output, each line with the
// system's own line end. What cannot be written (a closed pipe, a full disk) is dropped:
// the exit status says what happened all the same.
void WriteAll(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    areaflag::platform::WriteOutputLines(lines);
}

}  // namespace

int main(int argc, char** argv) {
    // Before any file is opened: the copy's temporary file must never be standard output
    // and take the "file(s) copied" line into the backup.
    areaflag::platform::OpenMissingStandardStreams();
    // A write past a file-size limit (ulimit -f) then fails, which the copy reports as a
    // full disk and cleans up after, instead of a signal ending the program with its
    // temporary file left behind; a closed pipe on standard output only drops the line.
    areaflag::platform::LetWritesFailInsteadOfSignalling();
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            tail += ' ';
        tail += argv[i];
    }
    switch (areaflag::HelpRequestOf(tail)) {
        case areaflag::HelpRequest::Usage:
            WriteAll(areaflag::cmd::UsageText());
            return 0;
        case areaflag::HelpRequest::Version:
            WriteAll(areaflag::cmd::VersionText());
            return 0;
        case areaflag::HelpRequest::None:
            break;
    }
    const std::string flag = argc > 1 ? argv[1] : "";
    if (flag != "/C" && flag != "/c") {
        WriteAll("Bad command or file name\n");
        return 1;
    }
    // The command line normally arrives as one argument, as it stands. Words given
    // separately (by a shell, or by the C runtime on Windows, which takes the quotes
    // out) are joined back with one blank each, and one that holds a blank is put back
    // in double quotes, so that `COPY "C:\My BBS\A" B` names the same files either way.
    std::string commandLine = argc == 3 ? argv[2] : "";
    for (int i = 2; argc > 3 && i < argc; ++i) {
        const std::string word = argv[i];
        if (i > 2)
            commandLine += ' ';
        const bool quote =
            word.find(' ') != std::string::npos && word.find('"') == std::string::npos;
        commandLine += quote ? '"' + word + '"' : word;
    }
    std::string out;
    const int status =
        areaflag::cmd::RunCommandLine(commandLine, areaflag::platform::EncodingOfLocale(), out);
    WriteAll(out);
    return status;
}
