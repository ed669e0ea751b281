#pragma once

#include <cstdint>

#include "failure/failure.h"
#include "platform/files.h"
#include "text/text.h"

namespace areaflag {

// Reads the lines of a configuration file block by block. A line ends at CR; one LF
// right after the CR belongs to the line end, even when it only arrives with the next
// block. A Ctrl-Z stands for the end of the file and is never consumed.
struct ConfigLineReader {
    const platform::File* file = nullptr;  // the configuration file, open for reading
    Text name;                             // its name as given, for a failure's words
    std::uint64_t fileOffset = 0;          // where the next block is read
    std::string block;                     // bytes read but not yet taken
    std::size_t next = 0;                  // next byte of `block` to take
    bool ended = false;                    // the file has no more bytes
    bool skipLineFeed = false;             // the last line ended with CR: one LF may follow
};

// The next line; failure 62 when the file (or a Ctrl-Z) ends before any byte of it, 15
// when it is longer than MaxTextLength, the refusal's failure when reading fails.
Text ReadConfigLine(ConfigLineReader& reader, FailureSite site);

}  // namespace areaflag
