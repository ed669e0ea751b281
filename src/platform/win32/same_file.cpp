// Whether two names reach the same file: the same volume and file index. Names go to the
// file system as they stand.
#include <string>

#include "platform/files.h"
#include "platform/win32/names.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

namespace {

struct Identity {
    bool found = false;
    BY_HANDLE_FILE_INFORMATION info{};
};

// Opened for no access at all: only what the file is, not what it holds, is asked for.
Identity IdentityOf(const std::string& name) {
    Identity identity;
    if (IsBadFileName(name))
        return identity;
    const UniqueHandle file(::CreateFileW(
        SystemName(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.IsOpen())
        return identity;
    identity.found = ::GetFileInformationByHandle(file.Get(), &identity.info) != 0;
    return identity;
}

}  // namespace

bool NamesSameFile(const std::string& first, const std::string& second) {
    const Identity a = IdentityOf(first);
    const Identity b = IdentityOf(second);
    return a.found && b.found && a.info.dwVolumeSerialNumber == b.info.dwVolumeSerialNumber &&
           a.info.nFileIndexHigh == b.info.nFileIndexHigh &&
           a.info.nFileIndexLow == b.info.nFileIndexLow;
}

}  // namespace areaflag::platform
