#include "platform/win32/system_error.h"

#include "platform/win32/windows_api.h"

namespace areaflag::platform {

Refusal RefusalOfSystemError(unsigned long code) {
    switch (code) {
        case ERROR_SUCCESS:  // a refusal without a code
            return Refusal::Other;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_NO_MORE_FILES:
            return Refusal::FileNotFound;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_FILENAME_EXCED_RANGE:  // a name too long even for the long form
            return Refusal::PathNotFound;
        case ERROR_TOO_MANY_OPEN_FILES:
            return Refusal::TooManyOpenFiles;
        case ERROR_INVALID_FUNCTION:
        case ERROR_ACCESS_DENIED:
        case ERROR_CURRENT_DIRECTORY:  // attempt to remove the current directory
            return Refusal::AccessDenied;
        case ERROR_INVALID_HANDLE:
        case ERROR_BAD_FORMAT:
        case ERROR_INVALID_ACCESS:  // invalid access code
        case ERROR_INVALID_DATA:
        case ERROR_BAD_COMMAND:  // command not recognised
        case ERROR_BAD_LENGTH:   // bad request length
            return Refusal::Other;
        case ERROR_ARENA_TRASHED:  // memory control blocks destroyed
        case ERROR_INVALID_BLOCK:  // invalid memory block address
        case ERROR_BAD_ENVIRONMENT:
            return Refusal::BadEnvironment;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return Refusal::InsufficientMemory;
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_UNIT:  // unit not recognised
            return Refusal::DriveInvalid;
        case ERROR_NOT_SAME_DEVICE:
            return Refusal::NotSameDevice;
        case ERROR_WRITE_PROTECT:
            return Refusal::WriteProtected;
        case ERROR_NOT_READY:
            return Refusal::DriveNotReady;
        case ERROR_CRC:               // data error
        case ERROR_SEEK:              // seek error
        case ERROR_NOT_DOS_DISK:      // media type not recognised
        case ERROR_SECTOR_NOT_FOUND:  // sector not found
        case ERROR_WRITE_FAULT:
        case ERROR_READ_FAULT:
            return Refusal::ReadWriteFault;
        case ERROR_OUT_OF_PAPER:
            return Refusal::PrinterOutOfPaper;
        case ERROR_GEN_FAILURE:
            return Refusal::GeneralFailure;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return Refusal::SharingViolation;
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_DISK_FULL:
            return Refusal::DiskFull;
        default:
            return Refusal::AccessDenied;
    }
}

Refusal LastRefusal() {
    return RefusalOfSystemError(::GetLastError());
}

}  // namespace areaflag::platform
