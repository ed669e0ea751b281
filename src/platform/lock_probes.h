#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/access_checks.h"
#include "platform/files.h"
#include "platform/locks.h"
#include "platform/refusal.h"

namespace areaflag::platform {

// What is held now, asked without keeping anything: each probe takes nothing that outlives
// it and changes no byte, so that a dry run can tell what a run's locks would wait for.

// The lock a run would take over the range: a shared one (the backup's lock of the whole
// file), which only a write lock keeps out, or a write lock (a record's, the run lock's),
// which any lock keeps out.
enum class LockIntent { Sharing, Writing };

// Whether someone else holds a lock of `length` bytes at `offset` of the file that `file`
// reaches that would keep out the lock of `intent`: SharingViolation when so, with the
// holder's process id where the system tells it (a classic lock of a process on POSIX),
// else 0. Another refusal when the system would not say. On POSIX a lock test
// (F_OFD_GETLK, or F_GETLK where the kernel has no locks of open files); on Windows the
// lock taken with LOCKFILE_FAIL_IMMEDIATELY and given back at once. The file's own
// handle does not count as someone else; on Windows a range must not overlap a lock of
// the handle's own.
LockOutcome ProbeHeld(const File& file, std::uint64_t offset, std::uint64_t length,
                      LockIntent intent);

// A run of records held by one holder: `count` records from record `first` (counted from
// the first record probed), with the holder's process id where the system tells it.
struct HeldRecords {
    std::uint64_t first = 0;
    std::uint64_t count = 0;
    std::int64_t holder = 0;
};

struct [[nodiscard]] RecordsProbe : Refused {
    // `refusal`: set when the system would not say
    std::vector<HeldRecords> held;  // in the order of the file, none overlapping
};

// Which of `records` records of `recordLength` bytes from `offset` are held so that the
// lock of `intent` of each would be kept out. One probe over the whole range tells a free
// range at once; only a held one is narrowed down (on POSIX by the place of the lock the
// system reports, on Windows by halves).
RecordsProbe ProbeHeldRecords(const File& file, std::uint64_t offset, std::uint64_t recordLength,
                              std::uint64_t records, LockIntent intent);

// What a copy does with a file, for the access it opens it with.
enum class CopyUse {
    ReadSource,     // reads it
    WriteTarget,    // writes into it (the interpreter's COPY)
    ReplaceTarget,  // puts another file under its name, or moves it aside
};

// Whether the file `name` is open elsewhere without sharing the access that `use` needs:
// SharingViolation when so, else None, whatever else an open would meet (which the
// access checks tell). On Windows the file is opened with that access, sharing all, and
// closed at once, so the program's own open handles count too (the data file's open shares
// reading and writing, not replacing); POSIX has no deny modes, and the answer is always
// None.
AccessAnswer SharingAnswerOf(const std::string& name, CopyUse use);

}  // namespace areaflag::platform
