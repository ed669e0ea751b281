/*
 * Feeds a table of Win32 error codes to RefusalOfSystemError, then passes the refusal on through
 * FailureNumberFor and ExitStatusFor and compares both results with the table. A new code needs
 * only a new row, because the one test walks the whole table.
 */
#include "platform/win32/system_error.h"

#include <gtest/gtest.h>

#include "failure/failure.h"
#include "failure/failure_table.h"

namespace areaflag::platform {
namespace {

struct CodeCase {
    // Unsigned, so that the last row can hold 0xFFFFFFFF, the largest 32-bit code.
    unsigned long code;
    Refusal refusal;
    int failureNumber;  // what the run then reports
};

// The DOS codes, one to one, and what lies beyond them.
const CodeCase kCodes[] = {
    {0, Refusal::Other, 51},
    {1, Refusal::AccessDenied, 75},  // invalid function
    {2, Refusal::FileNotFound, 53},
    {3, Refusal::PathNotFound, 76},
    {4, Refusal::TooManyOpenFiles, 67},
    {5, Refusal::AccessDenied, 75},
    {6, Refusal::Other, 51},  // invalid handle
    {7, Refusal::BadEnvironment, 241},
    {8, Refusal::InsufficientMemory, 7},
    {9, Refusal::BadEnvironment, 241},
    {10, Refusal::BadEnvironment, 241},
    {11, Refusal::Other, 51},
    {12, Refusal::Other, 51},
    {13, Refusal::Other, 51},
    {14, Refusal::InsufficientMemory, 7},
    {15, Refusal::DriveInvalid, 68},
    {16, Refusal::AccessDenied, 75},  // removing the current directory
    {17, Refusal::NotSameDevice, 74},
    {18, Refusal::FileNotFound, 53},  // no more files
    {19, Refusal::WriteProtected, 70},
    {20, Refusal::DriveInvalid, 68},  // unit not recognised
    {21, Refusal::DriveNotReady, 71},
    {22, Refusal::Other, 51},
    {23, Refusal::ReadWriteFault, 72},
    {24, Refusal::Other, 51},
    {25, Refusal::ReadWriteFault, 72},
    {26, Refusal::ReadWriteFault, 72},
    {27, Refusal::ReadWriteFault, 72},
    {28, Refusal::PrinterOutOfPaper, 27},
    {29, Refusal::ReadWriteFault, 72},
    {30, Refusal::ReadWriteFault, 72},
    {31, Refusal::GeneralFailure, 57},
    {32, Refusal::SharingViolation, 70},
    {33, Refusal::SharingViolation, 70},  // lock violation
    {39, Refusal::DiskFull, 61},          // handle disk full
    {112, Refusal::DiskFull, 61},
    // Codes beyond the standard list.
    {34, Refusal::AccessDenied, 75},
    {38, Refusal::AccessDenied, 75},
    {80, Refusal::AccessDenied, 75},
    {87, Refusal::AccessDenied, 75},
    {123, Refusal::AccessDenied, 75},
    {267, Refusal::AccessDenied, 75},
    {0xFFFFFFFFul, Refusal::AccessDenied, 75},
};

// The expectations do not stop the loop: a wrong row is reported with its code and the rows after
// it are still checked.
TEST(SystemErrorCodes, SortIntoTheKindsOfRefusal) {
    for (const CodeCase& c : kCodes) {
        EXPECT_EQ(RefusalOfSystemError(c.code), c.refusal) << "code " << c.code;
        // The number alone could not tell every refusal apart: code 19 gives WriteProtected and
        // code 32 gives SharingViolation, yet both end in 70. That is why the refusal is compared
        // on its own first.
        EXPECT_EQ(ExitStatusFor(FailureNumberFor(RefusalOfSystemError(c.code))), c.failureNumber)
            << "code " << c.code;
    }
}

}  // namespace
}  // namespace areaflag::platform
