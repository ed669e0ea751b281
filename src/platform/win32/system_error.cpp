#include "platform/win32/system_error.h"

#include "platform/win32/windows_api.h"

namespace areaflag::platform {

Refusal RefusalOfSystemError(unsigned long code) {
    switch (code) {
        case 0:  // a refusal without a code
            return Refusal::Other;
        case 2:   // file not found
        case 18:  // no more files
            return Refusal::FileNotFound;
        case 3:
            return Refusal::PathNotFound;
        case 4:
            return Refusal::TooManyOpenFiles;
        case 1:   // invalid function
        case 5:   // access denied
        case 16:  // attempt to remove the current directory
            return Refusal::AccessDenied;
        case 6:   // invalid handle
        case 11:  // invalid format
        case 12:  // invalid access code
        case 13:  // invalid data
        case 22:  // command not recognised
        case 24:  // bad request length
            return Refusal::Other;
        case 7:   // memory control blocks destroyed
        case 9:   // invalid memory block address
        case 10:  // invalid environment
            return Refusal::BadEnvironment;
        case 8:   // not enough memory
        case 14:  // out of memory
            return Refusal::InsufficientMemory;
        case 15:  // invalid drive
        case 20:  // unit not recognised
            return Refusal::DriveInvalid;
        case 17:
            return Refusal::NotSameDevice;
        case 19:
            return Refusal::WriteProtected;
        case 21:
            return Refusal::DriveNotReady;
        case 23:  // data error (CRC)
        case 25:  // seek error
        case 26:  // media type not recognised
        case 27:  // sector not found
        case 29:  // write fault
        case 30:  // read fault
            return Refusal::ReadWriteFault;
        case 28:
            return Refusal::PrinterOutOfPaper;
        case 31:
            return Refusal::GeneralFailure;
        case 32:  // sharing violation
        case 33:  // lock violation
            return Refusal::SharingViolation;
        case 39:   // handle disk full
        case 112:  // disk full
            return Refusal::DiskFull;
        default:
            return Refusal::AccessDenied;
    }
}

Refusal LastRefusal() {
    return RefusalOfSystemError(::GetLastError());
}

}  // namespace areaflag::platform
