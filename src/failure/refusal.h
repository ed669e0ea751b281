#pragma once

// Why the operating system refused an operation: the kind, which every platform sorts its
// own error codes into (nothing above the platform sees an OS error code), and what the
// refusing call knew beyond the kind, for the words a person reads.

#include <cstdint>
#include <string>

namespace areaflag {

enum class Refusal : std::uint8_t {
#define AREAFLAG_REFUSAL(Kind, Failure, words, copyPhrase) Kind,
#include "failure/failure_table.def"
};

// What the refusing call found out about the name it worked on, beyond the kind.
enum class ReasonKind : std::uint8_t {
    None,
    MissingDirectory,  // `place` is the first directory on the way that does not exist
    NotADirectory,     // `place` is the first component on the way that is no directory
    UnmappedDrive,     // `place` is the setting that would map the drive (AREAFLAG_DRIVE_C)
    ForeignLink,       // `place` is a symbolic link of user `number`'s, which is not followed
    Directory,         // the name reaches a directory, not a file
    Fifo,
    Device,
    Socket,
    LineFeedEndings,     // a text file whose lines end in LF alone, where CR LF is wanted
    ReadOnlyFileSystem,  // the file system is mounted read-only
    NotWritable,         // the user may not write it
    AppendOnly,          // the system lets the file grow only at its end
    Immutable,           // the system keeps the file from any change
    OthersFileInSticky,  // a file of user `number`'s in a directory that keeps users from
                         // replacing each other's files
    NoRoom,              // `number` bytes are needed, and the file system has fewer free
    SymbolicLink,        // the name itself is a symbolic link
    SharedFile,          // a file that `number` names share, not one of its own
    OthersFile,          // a file of user `number`'s, who owns neither the data file nor the run
    OpenDirectory,       // `place`, the directory, lets any user put files there (not sticky)
    ReadOnlyAttribute,   // `place`, the file, has the read-only attribute (`number` 1: and the
                         // hidden one, which ATTRIB must be told to clear too)
};

struct RefusalReason {
    ReasonKind kind = ReasonKind::None;
    std::string place;
    std::int64_t number = 0;
};

// What a call that the system can refuse answers besides its own result: the kind of
// refusal (None when it did what was asked) and what the refusing call knew beyond it.
// Each such result derives from it and is [[nodiscard]], so no caller drops one unread.
struct Refused {
    Refusal refusal = Refusal::None;
    RefusalReason reason;
};

}  // namespace areaflag
