#pragma once

namespace areaflag::platform {

// Why the operating system refused an operation, sorted into the kinds that the
// refusal table (failure/refusal_table.h) turns into failure numbers. Every platform sorts its own
// error codes into these; nothing above the platform layer sees an OS error code.
enum class Refusal {
    None,
    FileNotFound,  // the last component of a name does not exist
    PathNotFound,  // a directory on the way does not exist
    TooManyOpenFiles,
    AccessDenied,  // also: a non-regular data file, a read on a write-only handle
    SharingViolation,
    ReplacedFile,     // the name now leads to another file than the one the caller expects
    ForeignHardLink,  // in a run as root: a file with other links, not its directory owner's
    WriteProtected,   // read-only file system or media
    DriveNotReady,
    DriveInvalid,    // an unmapped drive letter, no such device
    ReadWriteFault,  // data, seek, read or write fault
    GeneralFailure,
    NotSameDevice,
    InsufficientMemory,
    BadEnvironment,  // damaged or invalid memory structures or environment
    PrinterOutOfPaper,
    BadFileName,  // "*", "?" or NUL in a name
    DiskFull,     // no space left while writing
    Other,        // anything the platform cannot place
};

}  // namespace areaflag::platform
