#include "platform/file_kind.h"

#include "platform/win32/file_names.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

// The attributes tell a directory from a file; names go to the file system as they stand,
// but for their double quotes.
FileKind KindOfFile(const std::string& name) {
    const DWORD attributes = ::GetFileAttributesA(NameWithoutQuotes(name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return FileKind::Unknown;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Directory : FileKind::Regular;
}

}  // namespace areaflag::platform
