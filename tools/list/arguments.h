#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace areaflag::list {

enum class Mode { List, Rehearse, Compare, Show, Help, Version };

// What the command line asks for. Area numbers are 0 when not given.
struct Arguments {
    Mode mode = Mode::List;
    bool csv = false;
    bool raw = false;        // texts as their bytes' values (^X, <HH>), not as characters
    std::string file;        // List, Show: the data file; Rehearse: the configuration file
    std::string newFile;     // Compare: `file` is the old data file, this the new one
    std::int32_t first = 0;  // Show: the area shown
    std::int32_t last = 0;
};

struct ParsedArguments {
    Arguments arguments;
    std::string error;  // a usage error in one line; empty when the line is good
};

// Options may stand anywhere; "--" ends them, so that a file name may start with "-".
// A help word ("--help", "-h", "-?", "/?") or "--version" before it asks for that alone.
// With `unquotedNames` (on Windows, where a name with a blank is typed with or without
// quotes, and the C runtime splits it at the blank when it has none), the words of one
// name are joined again with a blank: the one file of --config, the FILE of --show, and
// the FILE of a listing, whose FIRST and LAST are the area numbers at the end.
ParsedArguments ParseArguments(const std::vector<std::string>& words, bool unquotedNames);

}  // namespace areaflag::list
