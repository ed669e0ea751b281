/*
 * Turns a kind of refusal or a failure number into a value or phrase from its row in
 * failure_table.def. Ahead of each include a macro picks the column the switch returns, so a new
 * row reaches these look-ups without an edit here. RaiseRefusal gets its number from
 * FailureNumberFor and throws it in a RunStop.
 */
#include "failure/failure_table.h"

#include <utility>

namespace areaflag {

// Each switch has a case per row and no default: a row without its part does not build.

FailureNumber FailureNumberFor(Refusal refusal) {
    switch (refusal) {
#define AREAFLAG_REFUSAL(Kind, Failure, words, copyPhrase) \
    case Refusal::Kind:                                    \
        return FailureNumber::Failure;
#include "failure/failure_table.def"
    }
    // Refusal's enumerators come from the same table, so only a value cast from some other number
    // gets here.
    return FailureNumber::OtherRefusal;
}

const char* FailureNumberWords(FailureNumber number) {
    switch (number) {
#define AREAFLAG_FAILURE(Name, number, words) \
    case FailureNumber::Name:                 \
        return words;
#include "failure/failure_table.def"
    }
    return "failure";
}

const char* RefusalWords(Refusal refusal) {
    switch (refusal) {
#define AREAFLAG_REFUSAL(Kind, Failure, words, copyPhrase) \
    case Refusal::Kind:                                    \
        return words;
#include "failure/failure_table.def"
    }
    return "";
}

const char* CopyRefusalWords(Refusal refusal) {
    switch (refusal) {
#define AREAFLAG_REFUSAL(Kind, Failure, words, copyPhrase) \
    case Refusal::Kind:                                    \
        return copyPhrase;
#include "failure/failure_table.def"
    }
    return "File cannot be copied";
}

void RaiseRefusal(Refusal refusal, FailureSite site, Words words) {
    throw RunStop{FailureNumberFor(refusal), site, {}, std::move(words), refusal};
}

}  // namespace areaflag
