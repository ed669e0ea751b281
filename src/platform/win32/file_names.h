#pragma once

#include <string>

namespace areaflag::platform {

// Names go to the file system as they stand; only "*", "?" and NUL are refused before
// it sees them (a wildcard would name no one file, a NUL would cut the name short). The
// "?" of a leading "\\?\", the prefix of a name the system is to take literally, is no
// wildcard.
bool IsBadFileName(const std::string& name);

// The name with its double quotes taken out. A " can be no part of a Windows name, and
// Windows users quote a name that holds a blank ("C:\My BBS\RUN.CFG", or a part of it,
// C:\"My BBS"\RUN.CFG) on the command line, in a configuration line and in COMSPEC
// alike: every name goes to the system without them, as cmd.exe hands names on.
std::string NameWithoutQuotes(const std::string& name);

// The directory part of a name, with its closing separator ("C:\BBS\MWORK\" for
// "C:\BBS\MWORK\FAREA.001", "C:" for "C:FAREA.001", "" for a bare file name), so that
// a file made from it lands beside the named one.
std::string DirectoryPrefixOf(const std::string& name);

}  // namespace areaflag::platform
