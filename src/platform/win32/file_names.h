#pragma once

#include <string>

namespace areaflag::platform {

// Names go to the file system as they stand; only "*", "?" and NUL are refused before
// it sees them (a wildcard would name no one file, a NUL would cut the name short). The
// "?" of a leading "\\?\", the prefix of a name the system is to take literally, is no
// wildcard.
bool IsBadFileName(const std::string& name);

// The directory part of a name, with its closing separator ("C:\BBS\MWORK\" for
// "C:\BBS\MWORK\FAREA.001", "C:" for "C:FAREA.001", "" for a bare file name), so that
// a file made from it lands beside the named one.
std::string DirectoryPrefixOf(const std::string& name);

}  // namespace areaflag::platform
