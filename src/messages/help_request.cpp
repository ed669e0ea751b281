/*
 * Trims the blanks around the command tail, then compares what is left as a whole with fixed
 * words.
 */
#include "messages/help_request.h"

namespace areaflag {

HelpRequest HelpRequestOf(const Text& words) {
    const Text word = TrimTrailingAny(TrimLeadingSpaces(words), " ");
    for (const char* help : {"--help", "-h", "-?", "/?"}) {
        if (word == help)
            return HelpRequest::Usage;
    }
    return word == "--version" ? HelpRequest::Version : HelpRequest::None;
}

}  // namespace areaflag
