/*
 * Turns the reason the platform gives for refusing an operation into a failure number, and raises
 * that failure for the site the caller names.
 */
#include "console/run_end.h"

namespace areaflag {

using platform::Refusal;

int FailureNumberFor(Refusal refusal) {
    switch (refusal) {
        case Refusal::FileNotFound:
            return 53;
        case Refusal::PathNotFound:
            return 76;
        case Refusal::TooManyOpenFiles:
            return 67;
        case Refusal::AccessDenied:
            return 75;
        case Refusal::SharingViolation:
            return 70;
        // Gives 70 as a sharing violation does, so the number alone does not tell the two apart.
        case Refusal::WriteProtected:
            return 70;
        case Refusal::DriveNotReady:
            return 71;
        case Refusal::DriveInvalid:
            return 68;
        case Refusal::ReadWriteFault:
            return 72;
        case Refusal::GeneralFailure:
            return 57;
        case Refusal::NotSameDevice:
            return 74;
        case Refusal::InsufficientMemory:
            return 7;
        case Refusal::BadEnvironment:
            return 241;
        case Refusal::PrinterOutOfPaper:
            return 27;
        case Refusal::BadFileName:
            return 64;
        case Refusal::DiskFull:
            return 61;
        // With no default label, a compiler can warn when a new refusal has no case here; until it
        // has one it gives 51, as these two do.
        case Refusal::None:
        case Refusal::Other:
            break;
    }
    return 51;
}

// Call only after a real refusal: None is not filtered out and would be raised as failure 51.
void RaiseRefusal(Refusal refusal, FailureSite site) {
    RaiseFailure(FailureNumberFor(refusal), site);
}

}  // namespace areaflag
