#pragma once

#include <string>

#include "platform/refusal.h"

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

// A name as the system's wide-character calls take it: without its double quotes
// (NameWithoutQuotes), its bytes read in the ANSI code page, as the narrow calls would
// read them. A full path of MAX_PATH characters or more
// ("C:\..." or "\\server\share\...") gets the "\\?\" prefix that lifts the limit; since
// the system then takes the name literally, its "/" become "\", and a path with "." or
// ".." among its parts is left as it is (and the system refuses it as too long).
std::wstring SystemName(const std::string& name);

// Names as the file system stores them. Windows finds a name whatever the case of its
// letters and keeps each as it was created, so the case a run's own names get is chosen
// where they are made: the last component in upper case, as DOS stores every name.

// The name with its last component as the file system has it, where a file or directory
// stands under it in any case of its letters; else the name as given.
std::string NameAsStored(const std::string& name);

// The name a rename or a copy should give its file: the name as stored where one stands
// under it already (it keeps its case), else the name with its last component in upper case.
std::string NameToCreate(const std::string& name);

// A full path with every component that exists in the case the file system has it; the
// rest as given.
std::string PathAsStored(const std::string& fullPath);

// Why the system may have refused to change, replace or remove the file under the name: its
// read-only attribute (kind ReadOnlyAttribute, `place` the file's full path, `number` 1 when
// it is hidden too); kind None when it has none or cannot be looked at.
RefusalReason ReadOnlyReasonOf(const std::string& name);

}  // namespace areaflag::platform
