#pragma once

#include "platform/files.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

// The process's table of open files: FileId n is slot n. A closed slot holds
// INVALID_HANDLE_VALUE and is used again by the next open.
FileId AddToFileTable(HANDLE handle);

// The handle of an open file; INVALID_HANDLE_VALUE for NoFile or a closed slot.
HANDLE HandleOf(FileId file);

// Takes the file out of the table and returns its handle for closing.
HANDLE RemoveFromFileTable(FileId file);

// The highest FileId the table has handed out, plus one.
FileId FileTableSize();

}  // namespace areaflag::platform
