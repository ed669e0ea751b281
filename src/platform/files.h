#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/refusal.h"

namespace areaflag::platform {

// File names arrive here as the program's own DOS-style texts ("C:\BBS\MWORK\FAREA.DAT");
// each platform resolves them in its own way. A name holding "*", "?" or NUL is refused
// as BadFileName before the file system sees it.

// A handle into the platform's table of open files. The platform keeps every file it has
// open in that table, so that the end of a run can close them all (CloseAllFiles).
using FileId = int;
constexpr FileId NoFile = -1;

enum class Access { ReadWrite, WriteOnly, ReadOnly };

struct FileOpen {
    Refusal refusal = Refusal::None;
    FileId file = NoFile;
};

// Opens an existing regular file with the given access, sharing it with every other
// reader and writer (nothing is locked). Never creates. A directory or other
// non-regular file is refused as AccessDenied.
FileOpen OpenFile(const std::string& name, Access access);

// Creates a missing file empty (0 bytes, ordinary permissions) and closes it again.
// The name keeps the case in which it is written.
Refusal CreateEmptyFile(const std::string& name);

struct FileLength {
    Refusal refusal = Refusal::None;
    std::int64_t bytes = 0;
};
FileLength LengthOf(FileId file);

struct Transfer {
    Refusal refusal = Refusal::None;
    std::size_t bytes = 0;  // bytes actually moved
};

// Reads up to `count` bytes at `offset`; a short result without refusal means the file
// ended. Interrupted and short reads are retried until the count or the end is reached.
Transfer ReadAt(FileId file, std::uint64_t offset, unsigned char* into, std::size_t count);

// Writes `count` bytes at `offset`, retrying short writes while the system makes
// progress. A full disk is Refusal::DiskFull with `bytes` telling how much went out.
Transfer WriteAt(FileId file, std::uint64_t offset, const unsigned char* from, std::size_t count);

// Closes a file; refusals while closing are ignored. Closing NoFile does nothing.
void CloseFile(FileId file);

// Closes every file still open. Used by the two ends of a run.
void CloseAllFiles();

// The safe copy used for backups: the source is copied byte for byte into a new file in
// the target's directory, flushed to disk and renamed over the target, so that an old
// target survives any failure. `failedName` tells which of the two names the refusal
// belongs to (the source or the target), for messages.
struct CopyOutcome {
    Refusal refusal = Refusal::None;
    std::string failedName;
};
CopyOutcome CopyFileSafely(const std::string& source, const std::string& target);

}  // namespace areaflag::platform
