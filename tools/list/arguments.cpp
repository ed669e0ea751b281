/*
 * Turns the words of a command line into either filled-in arguments or an error text. One pass
 * sorts the words into options and operands; names that were split at blanks are then put together
 * again if unquotedNames is set, and last the chosen mode checks and takes its operands. The first
 * mistake, or a request for help or the version, ends the work at once.
 */
#include "arguments.h"

#include "messages.h"
#include "messages/help.h"

namespace areaflag::list {

namespace {

// Area numbers are 16-bit in the data file's world: 1 to 32,767, written in decimal.
bool ParseAreaNumber(const std::string& word, std::int32_t& number) {
    // Five digits give at most 99999, so the sum below cannot overflow. Leading zeros count
    // towards the limit: "00012" is 12, but "000012" is refused.
    if (word.empty() || word.size() > 5)
        return false;
    std::int32_t value = 0;
    for (const char c : word) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 32767)
        return false;
    // Written only on success, so a refused word leaves the caller's value as it was.
    number = value;
    return true;
}

// The words from `from` on, joined with one blank each: one name that held blanks.
std::vector<std::string> JoinedFrom(const std::vector<std::string>& words, std::size_t from) {
    std::vector<std::string> joined(words.begin(), words.begin() + static_cast<long>(from));
    std::string name;
    for (std::size_t i = from; i < words.size(); ++i)
        name += (i > from ? " " : "") + words[i];
    joined.push_back(name);
    return joined;
}

// Starts from a fresh result, so options read before the mistake are not passed on.
ParsedArguments Error(std::string text) {
    ParsedArguments parsed;
    parsed.error = std::move(text);
    return parsed;
}

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::string>& words, bool unquotedNames) {
    ParsedArguments parsed;
    Arguments& args = parsed.arguments;
    bool config = false;
    bool compare = false;
    bool show = false;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (const std::string& word : words) {
        // After "--" even a help word is an operand. Words are taken from left to right, so a help
        // word wins over mistakes after it, but not over an unknown option before it.
        const HelpRequest request = optionsEnded ? HelpRequest::None : HelpRequestOf(word);
        if (request == HelpRequest::Usage) {
            args.mode = Mode::Help;
            return parsed;
        } else if (request == HelpRequest::Version) {
            args.mode = Mode::Version;
            // The length test makes an empty word or a lone "-" an operand, and it comes before
            // word[0] is read.
            return parsed;
        } else if (optionsEnded || word.size() < 2 || word[0] != '-') {
            operands.push_back(word);
        } else if (word == "--") {
            optionsEnded = true;
        } else if (word == "--csv") {
            args.csv = true;
        } else if (word == "--raw") {
            args.raw = true;
        } else if (word == "--config") {
            config = true;
        } else if (word == "--compare") {
            compare = true;
        } else if (word == "--show") {
            show = true;
        } else {
            return Error("unknown option '" + Shown(word) + "'");
        }
    }
    // Flags are counted, not words, so giving the same option twice is accepted.
    if (int(config) + int(compare) + int(show) > 1)
        return Error("--config, --compare and --show cannot be used together");

    if (unquotedNames && config && operands.size() > 1)
        operands = JoinedFrom(operands, 0);
    // The first operand stays apart as N: 5 MY AREA.DAT becomes "5" and "MY AREA.DAT". Names for
    // --compare are not joined, as nothing tells where OLD ends and NEW begins.
    if (unquotedNames && show && operands.size() > 2)
        operands = JoinedFrom(operands, 1);
    if (unquotedNames && !config && !compare && !show && operands.size() > 1) {
        // FIRST and LAST are the area numbers at the end; the words before them, the file.
        std::size_t numbers = 0;
        std::int32_t ignored = 0;
        // Counts from the end and leaves at least one word for the file. MY FILE 3 9 gives "MY
        // FILE", 3 and 9; A 5 10 20 gives "A 5", 10 and 20. A last word out of range, such as
        // 40000, stops the count and becomes part of the name.
        while (numbers < 2 && numbers + 1 < operands.size() &&
               ParseAreaNumber(operands[operands.size() - 1 - numbers], ignored))
            ++numbers;
        std::vector<std::string> file(operands.begin(),
                                      operands.end() - static_cast<long>(numbers));
        std::vector<std::string> joined = JoinedFrom(file, 0);
        joined.insert(joined.end(), operands.end() - static_cast<long>(numbers), operands.end());
        operands = joined;
    }

    if (config) {
        if (operands.size() != 1)
            return Error("--config takes one configuration file");
        args.mode = Mode::Rehearse;
        args.file = operands[0];
        return parsed;
    }
    if (compare) {
        if (operands.size() != 2)
            return Error(unquotedNames ? "--compare takes two data files, OLD and NEW (a name "
                                         "that holds a blank goes in double quotes)"
                                       : "--compare takes two data files, OLD and NEW");
        args.mode = Mode::Compare;
        args.file = operands[0];
        args.newFile = operands[1];
        return parsed;
    }
    if (show) {
        if (operands.size() != 2)
            return Error("--show takes an area number and a data file, N FILE");
        if (!ParseAreaNumber(operands[0], args.first))
            return Error("N must be an area number from 1 to 32767, not '" + Shown(operands[0]) +
                         "'");
        args.mode = Mode::Show;
        args.file = operands[1];
        return parsed;
    }
    if (operands.empty())
        return Error("no data file given");
    if (operands.size() > 3)
        return Error("too many arguments");
    args.mode = Mode::List;
    args.file = operands[0];
    if (operands.size() > 1 && !ParseAreaNumber(operands[1], args.first))
        return Error("FIRST must be an area number from 1 to 32767, not '" + Shown(operands[1]) +
                     "'");
    if (operands.size() > 2 && !ParseAreaNumber(operands[2], args.last))
        return Error("LAST must be an area number from 1 to 32767, not '" + Shown(operands[2]) +
                     "'");
    // ParseAreaNumber never yields 0, so a LAST of 0 was not given, and operands[2] is then not
    // read. Equal numbers pass and name a single area.
    if (args.last != 0 && args.last < args.first)
        return Error("FIRST (" + operands[1] + ") is after LAST (" + operands[2] + ")");
    return parsed;
}

}  // namespace areaflag::list
