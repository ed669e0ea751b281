/*
 * Explains a refusal in the closest words at hand. Both forms of RefusedBecause end in
 * ReasonWords, which tries the reason the refusing call found, then the refusal's own words, then
 * those of the failure number. The result is a list of parts and not one string, so a path wrapped
 * in Shown stays raw until a caller that knows the encoding renders it.
 */
#include "failure/words.h"

#include "failure/failure_table.h"

namespace areaflag {

// The switch has no default, so a compiler that checks enum switches can point out a new
// ReasonKind without words. A kind with words returns at once; None alone leaves the switch for
// the fallbacks below.
Words ReasonWords(Refusal refusal, const RefusalReason& reason, FailureNumber number) {
    switch (reason.kind) {
        case ReasonKind::MissingDirectory:
            return Words("no directory ") + Shown(reason.place);
        case ReasonKind::NotADirectory:
            return Shown(reason.place) + " is no directory";
        case ReasonKind::UnmappedDrive:
            return "invalid drive: " + reason.place + " is not set to a directory";
        case ReasonKind::ForeignLink:
            return Shown(reason.place) + " is a symbolic link of user " +
                   std::to_string(reason.number) +
                   ", which is not followed (only the runner's and root's links are)";
        case ReasonKind::Directory:
            return "a directory, not a file";
        case ReasonKind::Fifo:
            return "a FIFO, not a file";
        case ReasonKind::Device:
            return "a device, not a file";
        case ReasonKind::Socket:
            return "a socket, not a file";
        case ReasonKind::LineFeedEndings:
            return "its lines end in LF alone, and each must end in CR LF "
                   "(" AREAFLAG_LINE_END_REMEDY ")";
        case ReasonKind::ReadOnlyFileSystem:
            return AREAFLAG_READ_ONLY_WORDS;
        case ReasonKind::NotWritable:
            return "not writable for this user";
        case ReasonKind::AppendOnly:
            return "the file is append-only (chattr +a): it can grow, but not be written in place";
        case ReasonKind::Immutable:
            return "the file is immutable (chattr +i)";
        case ReasonKind::OthersFileInSticky:
            return "it belongs to user " + std::to_string(reason.number) +
                   ", and its directory lets only a file's owner replace it (sticky)";
        case ReasonKind::NoRoom:
            return "no room for " + GroupedNumber(reason.number) + " bytes on its file system";
        case ReasonKind::SymbolicLink:
            return "a symbolic link, not a file";
        case ReasonKind::SharedFile:
            return "a file with " + std::to_string(reason.number) +
                   " names, which other names share";
        case ReasonKind::OthersFile:
            return "a file of user " + std::to_string(reason.number) +
                   ", who owns neither FAREA.DAT nor this run";
        case ReasonKind::OpenDirectory:
            return Words("its directory ") + Shown(reason.place) +
                   " lets any user put files there (writable by all, not sticky)";
        case ReasonKind::ReadOnlyAttribute:
            // RefusalWords gives a plain char pointer, so it becomes a std::string before anything
            // can be added to it. With `number` 1 the hint reads "(ATTRIB -R -H <place> clears
            // it)", with 0 the "-H " is left out.
            return Words(std::string(RefusalWords(refusal)) +
                         ": the file is read-only (ATTRIB -R " +
                         (reason.number != 0 ? "-H " : "")) +
                   Shown(reason.place) + " clears it)";
        case ReasonKind::None:
            break;
    }
    // A write-protected medium, in the words of the system the program runs on.
    if (refusal == Refusal::WriteProtected)
        return AREAFLAG_READ_ONLY_WORDS;
    if (refusal != Refusal::None)
        return RefusalWords(refusal);
    return FailureNumberWords(number);
}

Words RefusedBecause(Refusal refusal, const RefusalReason& reason) {
    // The number has a say only when there is neither a reason nor a refusal, as ReasonWords reads
    // it last.
    return ReasonWords(refusal, reason, FailureNumberFor(refusal));
}

Words RefusedBecause(Refusal refusal) {
    return RefusedBecause(refusal, RefusalReason{});
}

std::string HolderWords(std::int64_t holder) {
    // A holder of zero or less counts as unknown. The empty answer and the leading blank of the
    // other one let a caller append the result to a sentence without a check.
    if (holder <= 0)
        return {};
    return " (process " + std::to_string(holder) + ")";
}

std::string GroupedNumber(std::int64_t number) {
    const std::string digits = std::to_string(number < 0 ? -number : number);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come make whole groups of three: in 49152 that
        // is at i = 2, with 3 left, giving "49,152". The test for i > 0 keeps "152" from becoming
        // ",152".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    // The sign is added last because it would count as a digit above: "-123" would come out as
    // "-,123".
    return number < 0 ? "-" + grouped : grouped;
}

}  // namespace areaflag
