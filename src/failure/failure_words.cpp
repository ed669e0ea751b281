/*
 * Gives the words for failure numbers, refusals and names that are no regular file. A refusal gets
 * words of its own where its number's would be too broad, and otherwise goes through
 * FailureNumberFor to the number's words. So a change to a number's words also changes those of
 * the refusals that fall back on them.
 */
#include "failure/failure_words.h"

#include "failure/refusal_table.h"

namespace areaflag {

using platform::Refusal;

std::string FailureNumberWords(FailureNumber number) {
    // Every number has its case: a new one without words does not build.
    switch (number) {
        case FailureNumber::InvalidArgument:
            return "invalid argument";
        case FailureNumber::OutOfMemory:
            return "out of memory";
        case FailureNumber::TextTooLong:
            return "longer than 16,366 bytes";
        case FailureNumber::PrinterOutOfPaper:
            return "the printer is out of paper";
        case FailureNumber::OtherRefusal:
            return "the system refused";
        case FailureNumber::BadFileNumber:
            return "no file open (a fault of the program)";
        case FailureNumber::FileNotFound:
            return "no such file";
        case FailureNumber::GeneralFailure:
            return "general failure of the device";
        case FailureNumber::DiskFull:
            return "disk full";
        case FailureNumber::InputPastEnd:
            return "the file ends before it";
        case FailureNumber::BadFileName:
            return "bad file name (\"*\", \"?\" or a NUL byte)";
        case FailureNumber::TooManyOpenFiles:
            return "too many open files";
        case FailureNumber::DriveInvalid:
            return "invalid drive";
        // Three refusals end in this number: a held file, a read-only file system and a replaced
        // file. The words therefore name two causes, and RefusalWords tells them apart.
        case FailureNumber::SharingViolation:
            return "held by another program, or write-protected";
        case FailureNumber::DriveNotReady:
            return "drive not ready";
        case FailureNumber::ReadWriteFault:
            return "read or write fault (an I/O error)";
        case FailureNumber::NotSameDevice:
            return "not the same device";
        case FailureNumber::AccessDenied:
            return "access denied";
        case FailureNumber::PathNotFound:
            return "path not found";
        case FailureNumber::BadEnvironment:
            return "damaged memory structures or environment";
    }
    // A value that is no enumerator falls out of the switch and is shown by its number.
    return "failure " + std::to_string(static_cast<int>(number));
}

std::string RefusalWords(Refusal refusal) {
    switch (refusal) {
        case Refusal::None:
            return {};
        case Refusal::WriteProtected:
            return "read-only file system";
        case Refusal::SharingViolation:
            return "held by another program";
        case Refusal::ReplacedFile:
            return "another file stands under this name now, not the one that was backed up";
        // Shares its number with plain AccessDenied, so the words begin the same way and add the
        // cause.
        case Refusal::ForeignHardLink:
            return "access denied: a file with more than one link, and not owned by the owner of "
                   "its directory";
        case Refusal::InsufficientMemory:
            return "not enough memory or processes";
        case Refusal::Other:
            return "the system refused for a reason without a number of its own";
        // Kinds without a case here take their number's words: DiskFull becomes
        // FailureNumber::DiskFull and then "disk full". Because of this default, a new kind builds
        // without words of its own.
        default:
            break;
    }
    return FailureNumberWords(FailureNumberFor(refusal));
}

std::string NonFileWords(platform::FileKind kind) {
    switch (kind) {
        case platform::FileKind::Directory:
            return "a directory";
        case platform::FileKind::Fifo:
            return "a FIFO";
        case platform::FileKind::Device:
            return "a device";
        case platform::FileKind::Socket:
            return "a socket";
        // Both are named instead of left to a default, so a compiler that warns about unhandled
        // enumerators can still point out a new kind.
        case platform::FileKind::Regular:
        case platform::FileKind::Unknown:
            break;
    }
    return {};
}

}  // namespace areaflag
