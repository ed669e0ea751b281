#pragma once

// The words of a failure, made where it fails: plain text and the names and texts it
// works on, each marked with how it is shown. Every name, path and text that came from a
// file, the environment or the system is shown by the one rule of messages/shown_text.h,
// which needs the terminal's encoding; the layer that fails does not know it, so the
// words keep those parts apart and the run's owner shows them once, with the encoding of
// the run.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace areaflag {

enum class Refusal : std::uint8_t;
enum class FailureNumber : std::uint8_t;
struct RefusalReason;

enum class WordForm : std::uint8_t {
    Plain,   // as it is
    Shown,   // by the showing rule, cut in the middle when long
    Quoted,  // shown, in double quotes, with its length when it was cut
    // " (" `label` and `text` quoted ")", unless `text` is empty or shows as `other` does:
    // where a name came from, when the host path beside it does not show it.
    NamedUnlessShownAs,
};

struct WordPart {
    WordForm form = WordForm::Plain;
    std::string text;
    std::string label;
    std::string other;
};

class Words {
  public:
    Words() = default;
    Words(std::string plain) {
        if (!plain.empty())
            parts_.push_back({WordForm::Plain, std::move(plain), {}, {}});
    }
    Words(const char* plain) : Words(std::string(plain)) {}
    explicit Words(WordPart part) { parts_.push_back(std::move(part)); }

    Words& operator+=(Words more) {
        for (WordPart& part : more.parts_)
            parts_.push_back(std::move(part));
        return *this;
    }
    friend Words operator+(Words left, Words right) {
        left += std::move(right);
        return left;
    }

    bool empty() const { return parts_.empty(); }
    const std::vector<WordPart>& parts() const { return parts_; }

  private:
    std::vector<WordPart> parts_;
};

// A name or path, shown by the rule and cut when long.
inline Words Shown(std::string bytes) {
    return Words(WordPart{WordForm::Shown, std::move(bytes), {}, {}});
}

// A text rather than a path, shown by the rule in double quotes.
inline Words QuotedText(std::string bytes) {
    return Words(WordPart{WordForm::Quoted, std::move(bytes), {}, {}});
}

// ` (named "RUN.CFG")` after a host path that does not show the name as given.
inline Words NamedUnlessShownAs(std::string label, std::string name, std::string shownAs) {
    return Words(WordPart{WordForm::NamedUnlessShownAs, std::move(name), std::move(label),
                          std::move(shownAs)});
}

// Why the system refused, as closely as the refusing call could tell: the reason where
// it found one, else the refusal's words, else the failure number's.
Words ReasonWords(Refusal refusal, const RefusalReason& reason, FailureNumber number);

// ReasonWords for a refusal of the system: its failure number's words where it has none.
Words RefusedBecause(Refusal refusal, const RefusalReason& reason);
Words RefusedBecause(Refusal refusal);

// " (process 4711)": who holds a lock in the way, where the system said; empty else.
std::string HolderWords(std::int64_t holder);

// A number with its thousands grouped: 49152 as "49,152".
std::string GroupedNumber(std::int64_t number);

}  // namespace areaflag
