#pragma once

#include <string>

namespace areaflag::platform {

// A name as the system's wide-character calls take it: without its double quotes
// (NameWithoutQuotes), its bytes read in the ANSI code page, as the narrow calls would
// read them. A full path of MAX_PATH characters or more
// ("C:\..." or "\\server\share\...") gets the "\\?\" prefix that lifts the limit; since
// the system then takes the name literally, its "/" become "\", and a path with "." or
// ".." among its parts is left as it is (and the system refuses it as too long).
std::wstring SystemName(const std::string& name);

}  // namespace areaflag::platform
