/*
 * Maps the kind of refusal met by a copy to a fixed English phrase through a single switch, with
 * one general phrase for the kinds it does not list.
 */
#include "failure/copy_refusal_words.h"

namespace areaflag {

// The result points to a string literal: it stays valid for the whole program, is never null and
// must not be freed or changed.
const char* CopyRefusalWords(platform::Refusal refusal) {
    using platform::Refusal;
    switch (refusal) {
        case Refusal::FileNotFound:
            return "File not found";
        case Refusal::PathNotFound:
            return "Path not found";
        case Refusal::AccessDenied:
            return "Access denied";
        case Refusal::SharingViolation:
            return "Sharing violation";
        case Refusal::WriteProtected:
            return "Write protect error";
        case Refusal::DriveInvalid:
            return "Invalid drive";
        case Refusal::DriveNotReady:
            return "Drive not ready";
        case Refusal::BadFileName:
            return "Invalid file name";
        case Refusal::DiskFull:
            return "Insufficient disk space";
        case Refusal::TooManyOpenFiles:
            return "Too many open files";
        case Refusal::InsufficientMemory:
            return "Insufficient memory";
        case Refusal::ReadWriteFault:
            return "Read or write fault";
        case Refusal::NotSameDevice:
            return "Not the same device";
        // Takes in Refusal::None too, so call this only after a copy has failed. A kind added to
        // the enumeration lands here until it gets a case.
        default:
            return "File cannot be copied";
    }
}

}  // namespace areaflag
