/*
 * Renders the Words of a failure as text and builds some of the sentences that go into them.
 * Describe picks the words a RunStop carries or those of its number, and SayWords turns each part
 * into text by its form. Functions that return Words leave names and texts unrendered, while those
 * that return std::string give finished text.
 */
#include "messages/describe.h"

#include "failure/failure_table.h"

namespace areaflag {

[[gnu::cold]] std::string SayWords(const Words& words, TextEncoding encoding) {
    std::string said;
    for (const WordPart& part : words.parts()) {
        switch (part.form) {
            case WordForm::Plain:
                said += part.text;
                break;
            case WordForm::Shown:
                said += ShownCut(part.text, encoding);
                break;
            case WordForm::Quoted:
                said += Quoted(part.text, encoding);
                break;
            case WordForm::NamedUnlessShownAs:
                // The two names are compared as they would be shown, not byte by byte, so the note
                // is left out when a reader could not tell them apart on the screen.
                if (!part.text.empty() &&
                    ShownCut(part.text, encoding) != ShownCut(part.other, encoding))
                    said += " (" + part.label + Quoted(part.text, encoding) + ")";
                break;
        }
    }
    return said;
}

[[gnu::cold]] std::string RefusalReasonWords(Refusal refusal, const RefusalReason& reason,
                                             FailureNumber number, TextEncoding encoding) {
    return SayWords(ReasonWords(refusal, reason, number), encoding);
}

[[gnu::cold]] std::string Describe(const RunStop& failure, TextEncoding encoding) {
    if (failure.words.empty())
        return FailureNumberWords(failure.number);
    return SayWords(failure.words, encoding);
}

[[gnu::cold]] Words BackupFailedWords(const std::string& dataFile, const std::string& backup,
                                      Words why) {
    // Shown makes this a sum of Words, so both paths stay separate parts and `why` keeps the forms
    // of its own parts.
    return "cannot back up " + Shown(dataFile) + " to " + Shown(backup) + ": " + std::move(why);
}

Words ConfigLineWords(const std::string& configName, int line, const std::string& text) {
    return "line " + std::to_string(line) + " of " + Shown(configName) + ": " + QuotedText(text);
}

std::string BasePathHints(const std::string& basePath) {
    std::string hints;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    if (basePath.rfind("\xEF\xBB\xBF", 0) == 0)
        hints += ", which begins with a UTF-8 byte order mark";
    if (!basePath.empty() && (basePath.back() == ' ' || basePath.back() == '\t')) {
        // The second hint joins onto the first: a mark in front and a tab behind give ", which
        // begins with a UTF-8 byte order mark and ends in a tab". Only the last byte decides
        // between blank and tab.
        hints += hints.empty() ? ", which" : " and";
        hints += basePath.back() == ' ' ? " ends in a blank" : " ends in a tab";
    }
    return hints;
}

std::string AreasWords(std::int32_t count) {
    if (count == 0)
        return "no area";
    return std::to_string(count) + (count == 1 ? " area" : " areas");
}

std::string CopyRefusalLine(Refusal refusal, const std::string& name, TextEncoding encoding) {
    // ShownText, unlike the ShownCut used for paths in SayWords, leaves the name at full length.
    return std::string(CopyRefusalWords(refusal)) + " - " + ShownText(name, encoding);
}

}  // namespace areaflag
