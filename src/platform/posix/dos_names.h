#pragma once

#include <string>

#include "platform/refusal.h"

namespace areaflag::platform::posix {

// A DOS-style name ("C:\BBS\MWORK\FAREA.DAT") found on the host file system.
//
// - refusal None, exists: hostPath names what is there (a file, a directory, ...).
// - refusal FileNotFound: every directory on the way exists, the last component does not
//   in any case; hostPath is that directory plus the last component with its ASCII letters
//   in upper case, the name under which a caller creates it (as DOS would name it).
// - any other refusal: the name cannot be used (hostPath holds how far it got).
struct ResolvedName {
    Refusal refusal = Refusal::None;
    std::string hostPath;
    bool exists = false;
};

// Whether the two names differ at most in the case of their ASCII letters.
bool SameLetters(const std::string& a, const std::string& b);

// Resolves a DOS-style name:
// - "*", "?" or a NUL byte anywhere is BadFileName;
// - "\" and "/" both separate components; empty components are skipped, "." and ".."
//   keep their usual meaning;
// - a leading drive ("C:") stands for the host directory in AREAFLAG_DRIVE_<LETTER>
//   (unset or empty, or not a directory: DriveInvalid); a name without a drive is a host
//   path, absolute when it starts with a separator, else relative to the working directory;
// - each component is looked up by its exact name first, then without regard to the case
//   of ASCII letters, the lowest name in byte order winning among several;
// - a missing directory on the way is PathNotFound, a missing last component FileNotFound.
// A name that ends in a separator names a directory.
ResolvedName ResolveDosName(const std::string& dosName);

// The host path the name stands for when every component exists exactly as written:
// the drive mapped, the separators turned into "/", empty components dropped. Nothing on
// the file system is looked at; refusal is BadFileName or DriveInvalid, else None. A
// caller that finds nothing under this path must ask ResolveDosName, which also tries
// other cases of the letters. Used by the frequent opens of the data file, which then
// cost no more system calls than the open itself.
ResolvedName LiteralHostPath(const std::string& dosName);

}  // namespace areaflag::platform::posix
