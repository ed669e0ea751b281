// A proven backup's attributes: a copy that carried the data file's read-only or hidden
// attribute over (cmd.exe's COPY does) would leave a backup that a later run can neither
// move aside over nor remove, so the backup loses them.
#include <string>

#include "platform/files.h"
#include "platform/win32/system_error.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

BackupRights GiveOldBackupRights(const File& backup, const std::string& oldBackup,
                                 const File& dataFile) {
    (void)oldBackup;  // Windows keeps rights in access lists, which a new file inherits
    (void)dataFile;
    BackupRights rights;
    const HANDLE compared = reinterpret_cast<HANDLE>(backup.native());
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(compared, FileBasicInfo, &basic, sizeof basic)) {
        rights.refusal = LastRefusal();
        return rights;
    }
    constexpr DWORD Cleared = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
    if ((basic.FileAttributes & Cleared) == 0)
        return rights;
    // Times of 0 are left as they are; attributes of 0 would be too, hence NORMAL.
    FILE_BASIC_INFO changed{};
    changed.FileAttributes = basic.FileAttributes & ~Cleared;
    if (changed.FileAttributes == 0)
        changed.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    // The same file opened again for its attributes: the handle the check read through was
    // opened for reading alone.
    {
        const UniqueHandle attributes(
            ::ReOpenFile(compared, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0));
        if (attributes.IsOpen() &&
            ::SetFileInformationByHandle(attributes.Get(), FileBasicInfo, &changed, sizeof changed))
            return rights;
    }
    // Where the file cannot be opened again through its handle, its name is held: opened
    // without letting anyone rename or delete it, proven to be the file compared, and its
    // attributes changed under that name while it is held.
    std::wstring path(MAX_PATH * 4, L'\0');
    const DWORD length =
        ::GetFinalPathNameByHandleW(compared, path.data(), static_cast<DWORD>(path.size()), 0);
    if (length == 0 || length >= path.size()) {
        rights.refusal = LastRefusal();
        return rights;
    }
    path.resize(length);
    const UniqueHandle held(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION was{};
    BY_HANDLE_FILE_INFORMATION is{};
    if (!held.IsOpen() || !::GetFileInformationByHandle(compared, &was) ||
        !::GetFileInformationByHandle(held.Get(), &is)) {
        rights.refusal = LastRefusal();
        return rights;
    }
    if (was.dwVolumeSerialNumber != is.dwVolumeSerialNumber ||
        was.nFileIndexHigh != is.nFileIndexHigh || was.nFileIndexLow != is.nFileIndexLow) {
        rights.refusal = Refusal::ReplacedFile;
        return rights;
    }
    if (!::SetFileAttributesW(path.c_str(), changed.FileAttributes))
        rights.refusal = LastRefusal();
    return rights;
}

}  // namespace areaflag::platform
