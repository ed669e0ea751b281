#pragma once

#include <cstdint>

#include "platform/files.h"
#include "platform/refusal.h"
#include "platform/waits.h"

namespace areaflag::platform {

// Byte-range locks on the data file, as the board's programs take them: on POSIX locks of
// the open file description (given back when its last descriptor closes), on Windows
// LockFileEx on the handle (given back when the handle closes). A lock that someone else
// holds is refused as SharingViolation; `holder` is the holder's process id where the
// system tells it, else 0.
struct [[nodiscard]] LockOutcome : Refused {
    std::int64_t holder = 0;
    // The run lock was held by a program that locks the whole file or a wide range across
    // it, not by another run (whose lock covers the run lock's byte alone).
    bool otherProgram = false;
    // The break key that ended the wait for it, in words (see WaitWatch); refused as
    // SharingViolation. nullptr when none did.
    const char* stoppedBy = nullptr;
};

// Where the run lock stands: a byte far beyond any end a data file can reach, which no
// board program reads, writes or locks. The bytes above it carry the holder's process id
// as the place of a second lock, so that a second run can name the first.
constexpr std::uint64_t RunLockOffset = std::uint64_t{1} << 62;

// The program that takes the run lock, by the name of its executable (without ".exe").
inline constexpr char RunLockProgram[] = "areaflag";

// Every wait below is told to `watch`'s observer and can be stopped as WaitWatch says.
//
// Takes the lock that only another run of the program takes, on a handle of its own to
// the file that `file` reaches (held in `lockHandle`, which keeps the lock until it
// closes, and the kernel drops it when the process dies). Refused at once when another
// run holds it; a program's lock of the whole file or a wide range across it is waited
// for up to `seconds`, as a record's, and refused with `otherProgram` once they are over.
// Where the system has no such lock, nothing is taken and nothing refused. `holder` names
// another run's process only when the mark it left names a process of the program that
// is running now: anyone who may read the file can place a mark.
LockOutcome TakeRunLock(const File& file, File& lockHandle, int seconds = 0,
                        const WaitWatch& watch = {});

// Whether another run, or a program's wide lock (`otherProgram`), holds the run lock of
// the file that `file` reaches; takes nothing.
LockOutcome ProbeRunLock(const File& file);

// A shared lock of the whole file below the run lock, taken on the run lock's handle, so
// that writers who lock wait while the backup is copied and compared; `seconds` as for a
// record. `Unshare` gives it back.
LockOutcome ShareWholeFile(const File& lockHandle, int seconds, const WaitWatch& watch = {});
void UnshareWholeFile(const File& lockHandle);

// A write lock of `length` bytes at `offset` for as long as `file` stays open, waited for
// up to `seconds` (0: not at all) while someone else holds it.
LockOutcome LockForWriting(const File& file, std::uint64_t offset, std::uint64_t length,
                           int seconds, const WaitWatch& watch = {});

}  // namespace areaflag::platform
