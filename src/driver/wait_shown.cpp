#include "driver/wait_shown.h"

#include "messages/wait_words.h"
#include "platform/standard_streams.h"

namespace areaflag {

void WaitShown::WaitBegins(const platform::WaitSubject& subject, std::int64_t holder) {
    holder_ = holder;
    logged_ = false;
    ShowWaitLine(console_, WaitWords(subject, holder_, 0));
}

void WaitShown::StillWaiting(const platform::WaitSubject& subject, int secondsWaited) {
    if (!WritesPlainLines(console_)) {
        ShowWaitLine(console_, WaitWords(subject, holder_, secondsWaited));
        return;
    }
    if (logged_)
        return;
    // What the run printed before the wait comes first.
    ShowScreenNow(console_);
    platform::WriteErrorLine("areaflag: " + WaitBeginWords(subject, holder_));
    logged_ = true;
}

void WaitShown::WaitEnds(const platform::WaitSubject& subject, int secondsWaited,
                         platform::WaitEnd end) {
    // Called as the wait's loop goes, also on the way out of a failure: nothing may escape.
    try {
        RemoveWaitLine(console_);
        // The terminal echoed the key that stopped the wait where its cursor stood: what
        // it shows is no longer known, and the next frames send every cell they write.
        if (end == platform::WaitEnd::Stopped && DrawsFrames(console_))
            TakeDisplayBack(console_);
        if (logged_)
            platform::WriteErrorLine("areaflag: " + WaitEndWords(subject, secondsWaited, end));
        logged_ = false;
    } catch (...) {
        // No memory for the words: the log lacks the wait's end, the run goes on as it would.
    }
}

}  // namespace areaflag
