// areaflag-cmd: the small command interpreter that COMSPEC names on POSIX systems, and on
// Windows the safe COPY for restoring and keeping the backup. It is started as
// `areaflag-cmd /C <command line>` and knows one command, COPY; asked with --help, -h,
// -?, /? or --version alone, it says what it is.
#include <algorithm>
#include <string>
#include <vector>

#include "copy_command.h"
#include "messages/help.h"
#include "platform/process.h"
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
#ifdef _WIN32
    // A Windows program receives one command line; it is read as cmd.exe reads it, quotes
    // and blanks as they were typed, not as the C runtime would split it.
    const std::string tail = areaflag::platform::CommandTail(argc, argv);
#else
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            tail += ' ';
        tail += argv[i];
    }
#endif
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
#ifdef _WIN32
    const std::size_t flagAt = std::min(tail.find_first_not_of(" \t"), tail.size());
    const std::size_t flagEnd = std::min(tail.find_first_of(" \t", flagAt), tail.size());
    const std::string flag = tail.substr(flagAt, flagEnd - flagAt);
#else
    const std::string flag = argc > 1 ? argv[1] : "";
#endif
    if (flag != "/C" && flag != "/c") {
        WriteAll("Bad command or file name\n");
        return 1;
    }
#ifdef _WIN32
    // As cmd.exe takes a command after /C: one that begins with a quote loses that quote
    // and the line's last one (/C "COPY a b" is COPY a b).
    std::string commandLine = tail.substr(std::min(flagEnd + 1, tail.size()));
    const std::size_t first = commandLine.find_first_not_of(" \t");
    const std::size_t last = commandLine.rfind('"');
    if (first != std::string::npos && commandLine[first] == '"' && last > first) {
        commandLine.erase(last, 1);
        commandLine.erase(first, 1);
    }
    const areaflag::cmd::CopyRequest request = areaflag::cmd::ParseCommandLine(commandLine);
#else
    // The command line normally arrives as one argument, as it stands, and is split as
    // cmd.exe splits it. Words given separately (a shell's `COPY "$src" "$dst"`) are taken
    // as they are: joining them and splitting again would read a quote inside one name as
    // the start of a part that runs into the next and name files nobody gave.
    const areaflag::cmd::CopyRequest request =
        argc == 3
            ? areaflag::cmd::ParseCommandLine(argv[2])
            : areaflag::cmd::ParseSeparateWords(std::vector<std::string>(argv + 2, argv + argc));
#endif
    std::string out;
    const int status = areaflag::cmd::RunCopy(request, areaflag::platform::EncodingOfLocale(), out);
    WriteAll(out);
    return status;
}
