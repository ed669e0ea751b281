#include "copy_command.h"

#include "messages/describe.h"
#include "messages/shown_text.h"
#include "platform/files.h"
#include "text/text.h"

namespace areaflag::cmd {

namespace {

using platform::Refusal;

bool SameLetters(const std::string& word, const std::string& upper) {
    return AsciiUpperCase(word) == upper;
}

bool IsKnownSwitch(const std::string& token) {
    for (const char* known : {"/A", "/B", "/V", "/Y", "/-Y"}) {
        if (SameLetters(token, known))
            return true;
    }
    return false;
}

// One word of a command line: its text with the double quotes taken out, and whether
// any part of it was quoted (a quoted word is a name, never a switch).
struct Word {
    std::string text;
    bool quoted = false;
};

// Splits at blanks as cmd.exe does: a double quote opens a part in which blanks are
// kept, anywhere in a word (C:\"My BBS"\X is C:\My BBS\X), and the next one closes it;
// a quote left open runs to the end of the line. The quotes themselves are dropped.
std::vector<Word> SplitIntoWords(const std::string& line) {
    std::vector<Word> words;
    Word word;
    bool inWord = false;
    bool inQuotes = false;
    for (const char c : line) {
        if (c == '"') {
            inQuotes = !inQuotes;
            word.quoted = true;
            inWord = true;
        } else if (c == ' ' && !inQuotes) {
            if (inWord)
                words.push_back(word);
            word = Word{};
            inWord = false;
        } else {
            word.text += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

// The words of one command: COPY, then switches and names. A quoted word is a name; an
// unquoted one that is a slash and one letter is a switch, anything longer a name.
CopyRequest ParseWords(const std::vector<Word>& words) {
    CopyRequest request;
    if (words.empty() || !SameLetters(words[0].text, "COPY"))
        return request;
    request.isCopy = true;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i].text;
        if (words[i].quoted) {
            request.paths.push_back(word);
            continue;
        }
        if (IsKnownSwitch(word))
            continue;
        if (word.size() == 2 && word[0] == '/') {
            if (request.badSwitch.empty())
                request.badSwitch = word;
            continue;
        }
        request.paths.push_back(word);
    }
    return request;
}

}  // namespace

CopyRequest ParseCommandLine(const std::string& commandLine) {
    return ParseWords(SplitIntoWords(commandLine));
}

CopyRequest ParseSeparateWords(const std::vector<std::string>& words) {
    std::vector<Word> asGiven;
    for (const std::string& word : words)
        asGiven.push_back(Word{word, false});
    return ParseWords(asGiven);
}

int RunCopy(const CopyRequest& request, TextEncoding encoding, std::string& out) {
    if (!request.isCopy) {
        out += "Bad command or file name\n";
        return 1;
    }
    if (!request.badSwitch.empty()) {
        out += "Invalid switch - " + ShownText(request.badSwitch, encoding) + "\n";
        return 1;
    }
    if (request.paths.size() != 2) {
        out += "The syntax of the command is incorrect.\n";
        return 1;
    }
    const platform::CopyOutcome copied =
        platform::CopyFileSafely(request.paths[0], request.paths[1]);
    if (copied.refusal != Refusal::None) {
        out += CopyRefusalLine(copied.refusal, copied.failedName, encoding) + "\n";
        return 1;
    }
    out += "        1 file(s) copied\n";
    return 0;
}

}  // namespace areaflag::cmd
