#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace areaflag::platform {

// Gives each of the three standard streams that the program was started without a
// harmless stand-in, so that no file the program opens later can take its place and
// receive what is written to that stream. Called first thing, before any file is opened.
void OpenMissingStandardStreams();

// Writes the lines to standard output, each ended by the system's line end ("\n" on
// POSIX, CR LF on Windows), in one go. What the system refuses is dropped.
void WriteOutputLines(const std::vector<std::string>& lines);

// Writes one line to standard error, ended by the system's line end, in one write. What
// the system refuses is dropped.
void WriteErrorLine(const std::string& line);

// Where standard output goes: a terminal (on Windows a console) or not (a file, a pipe,
// NUL), and how many columns wide that terminal is, 0 when it tells no width.
struct OutputTerminal {
    bool isTerminal = false;
    std::size_t columns = 0;
};

OutputTerminal StandardOutputTerminal();

}  // namespace areaflag::platform
