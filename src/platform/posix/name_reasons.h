#pragma once

#include <string>

#include "platform/files.h"
#include "platform/posix/dos_names.h"

namespace areaflag::platform::posix {

// A host path made absolute by the working directory ("./" and "." dropped).
std::string AbsoluteHostPath(const std::string& path);

// The setting that maps the drive a DOS name begins with ("C:" to AREAFLAG_DRIVE_C);
// empty for a name without a drive letter.
std::string DriveVariableOf(const std::string& name);

// Fills `result` for a name that the resolver could not follow to its end: the refusal,
// the host path as far as it was found (the directory as found, the rest as written),
// and the reason the resolver stopped: the unmapped drive, or the first component on the
// way that is missing or is no directory. `literal` is the name's exact host path.
void ExplainUnresolved(const std::string& name, const ResolvedName& literal,
                       const ResolvedName& resolved, FileOpen& result);

}  // namespace areaflag::platform::posix
