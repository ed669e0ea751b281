/*
 * Turns a wait's subject, holder and seconds into one line of text for its start, its course or
 * its end. The functions keep no state, and all three public ones name the thing waited for
 * through the same helper, so their lines agree. The two for a wait still under way also name the
 * holder; the one for its end does not.
 */
#include "messages/wait_words.h"

#include "messages/describe.h"

namespace areaflag {

namespace {

using platform::WaitFor;

// What is waited for, as the screen names it.
std::string WaitedFor(const platform::WaitSubject& subject) {
    // RunLock breaks out to the last return, which also gives a value outside the enumerators some
    // words.
    switch (subject.what) {
        case WaitFor::Area:
            return "area " + GroupedNumber(subject.area);
        case WaitFor::WholeFileForBackup:
            return "FAREA.DAT for the backup";
        case WaitFor::Lease:
            return "FAREA.DAT";
        case WaitFor::RunLock:
            break;
    }
    return "FAREA.DAT for the run";
}

// Who holds it. The system names no holder of a lease.
std::string HeldWords(const platform::WaitSubject& subject, std::int64_t holder) {
    // Tested first, so that a holder number passed along with a lease is ignored.
    if (subject.what == WaitFor::Lease)
        return ", which another program holds under a lease";
    // A holder of 0 or less adds no process number.
    std::string words = ", held by another program";
    if (holder > 0)
        words += " (process " + std::to_string(holder) + ")";
    return words;
}

}  // namespace

std::string WaitWords(const platform::WaitSubject& subject, std::int64_t holder,
                      int secondsWaited) {
    std::string words = "waiting for " + WaitedFor(subject) + HeldWords(subject, holder) + ": " +
                        GroupedNumber(secondsWaited) + " s";
    // With 12 waited, a limit of 30 ends the line in "12 s of 30", a limit of 0 in "12 s".
    if (subject.seconds > 0)
        words += " of " + GroupedNumber(subject.seconds);
    return words;
}

std::string WaitBeginWords(const platform::WaitSubject& subject, std::int64_t holder) {
    std::string words = "waiting for " + WaitedFor(subject) + HeldWords(subject, holder);
    if (subject.seconds > 0)
        words += ", up to " + GroupedNumber(subject.seconds) + " s";
    return words;
}

std::string WaitEndWords(const platform::WaitSubject& subject, int secondsWaited,
                         platform::WaitEnd end) {
    const std::string seconds = GroupedNumber(secondsWaited) + " s";
    switch (end) {
        case platform::WaitEnd::Free:
            return WaitedFor(subject) + " free after " + seconds;
        case platform::WaitEnd::GaveUp:
            return WaitedFor(subject) + " still held after " + seconds;
        case platform::WaitEnd::Stopped:
            break;
    }
    return "stopped waiting for " + WaitedFor(subject) + " after " + seconds;
}

}  // namespace areaflag
