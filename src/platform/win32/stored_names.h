#pragma once

#include <string>

#include "platform/refusal.h"

namespace areaflag::platform {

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
