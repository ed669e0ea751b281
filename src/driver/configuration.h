#pragma once

// The configuration of a run: the file named on the command line, its four lines, the
// checks of line 2 and of the range, and the base path cleaned for the backup and the loop.

#include <cstdint>
#include <string>
#include <vector>

#include "failure/failure.h"
#include "messages/shown_text.h"
#include "platform/files.h"
#include "text/text.h"

namespace areaflag {

// What the configuration file gives a run.
struct RunConfig {
    Text fileName;  // the configuration file's name as the command tail gives it
    Text BasePath;  // line 1 exactly as read
    Text SwitchWord;
    std::int16_t SwitchOn = 0;
    Text firstAreaLine;  // line 3 and line 4 as read, for the words about a range
    Text lastAreaLine;
    std::int16_t FirstArea = 0;
    std::int16_t LastArea = 0;
    // What the reading of lines 3 and 4 took differently from how they look ("1,000" read
    // as 1), in words, for the operator after the run; none for plain numbers.
    std::vector<Words> notes;
};

// Reads the lines of a configuration file block by block. A line ends at CR; one LF
// right after the CR belongs to the line end, even when it only arrives with the next
// block. A Ctrl-Z stands for the end of the file and is never consumed.
struct ConfigLineReader {
    const platform::File* file = nullptr;  // the configuration file, open for reading
    Text name;                             // its name as given, and ...
    std::string hostPath;                  // ... where it stands, for a failure's words
    std::uint64_t fileOffset = 0;          // where the next block is read
    std::string block;                     // bytes read but not yet taken
    std::size_t next = 0;                  // next byte of `block` to take
    bool ended = false;                    // the file has no more bytes
    bool skipLineFeed = false;             // the last line ended with CR: one LF may follow
    bool lineFeedInLines = false;          // a LF stood inside a line: LF-ended lines
    int lineNumber = 0;                    // of the line read last
};

// The next line; failure 62 when the file (or a Ctrl-Z) ends before any byte of it, 15
// when it is longer than MaxTextLength, the refusal's failure when reading fails.
Text ReadConfigLine(ConfigLineReader& reader, FailureSite site);

// Takes the file name from the command tail, reads the four lines, checks line 2 and
// converts lines 3 and 4. Ends with a message or raises a failure when it cannot.
RunConfig ReadRunConfig(const Text& commandTail);

// The record count as a run keeps it: 32,767 for a file of more records, so that a large
// file keeps its first 32,767 records addressable instead of wrapping around.
std::int16_t AreaCountOf(std::int32_t counted);

// The three range checks, in their order; the first that fails ends with its message,
// with the lines, the areas they give and the areas the data file (`dataFile`, open, of
// `counted` whole records; or at the host path `dataFilePath` when it is not open) holds
// in words. Afterwards 1 <= FirstArea <= LastArea <= AreaCount.
void CheckRange(const RunConfig& config, std::int16_t AreaCount, std::int32_t counted,
                const platform::File& dataFile, const std::string& dataFilePath);

// Line feeds, then carriage returns, trimmed at both ends.
Text CleanBasePath(const Text& basePath);

}  // namespace areaflag
