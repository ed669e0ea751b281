/*
 * Sorts the kinds of refusal into failure numbers and raises a failure under the number found.
 * Several kinds may share a number, so the number alone does not lead back to the kind.
 * RaiseRefusal therefore stores the kind in the detail before it hands the failure on.
 */
#include "failure/refusal_table.h"

#include <utility>

namespace areaflag {

using platform::Refusal;

FailureNumber FailureNumberFor(Refusal refusal) {
    switch (refusal) {
        case Refusal::FileNotFound:
            return FailureNumber::FileNotFound;
        case Refusal::PathNotFound:
            return FailureNumber::PathNotFound;
        case Refusal::TooManyOpenFiles:
            return FailureNumber::TooManyOpenFiles;
        case Refusal::AccessDenied:
        // A refusal over a foreign hard link counts as access denied; only the kind in the detail
        // keeps the difference.
        case Refusal::ForeignHardLink:
            return FailureNumber::AccessDenied;
        case Refusal::SharingViolation:
            return FailureNumber::SharingViolation;
        // A replaced file and, below, a write-protected one take the same number as a file held by
        // another program.
        case Refusal::ReplacedFile:
            return FailureNumber::SharingViolation;
        case Refusal::WriteProtected:
            return FailureNumber::SharingViolation;
        case Refusal::DriveNotReady:
            return FailureNumber::DriveNotReady;
        case Refusal::DriveInvalid:
            return FailureNumber::DriveInvalid;
        case Refusal::ReadWriteFault:
            return FailureNumber::ReadWriteFault;
        case Refusal::GeneralFailure:
            return FailureNumber::GeneralFailure;
        case Refusal::NotSameDevice:
            return FailureNumber::NotSameDevice;
        case Refusal::InsufficientMemory:
            return FailureNumber::OutOfMemory;
        case Refusal::BadEnvironment:
            return FailureNumber::BadEnvironment;
        case Refusal::PrinterOutOfPaper:
            return FailureNumber::PrinterOutOfPaper;
        case Refusal::BadFileName:
            return FailureNumber::BadFileName;
        case Refusal::DiskFull:
            return FailureNumber::DiskFull;
        // Neither kind has a number of its own, so both leave the switch for OtherRefusal, as does
        // a value that is no enumerator.
        case Refusal::None:
        case Refusal::Other:
            break;
    }
    return FailureNumber::OtherRefusal;
}

void RaiseRefusal(Refusal refusal, FailureSite site, FailureDetail detail) {
    // Set before the move, so that the kind travels with the detail.
    detail.refusal = refusal;
    RaiseFailure(FailureNumberFor(refusal), site, std::move(detail));
}

}  // namespace areaflag
