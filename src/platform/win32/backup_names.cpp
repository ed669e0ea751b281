// Backup names on Win32: names as they stand, a hard link made with CreateHardLinkW where
// the volume has them (NTFS), else a rename with MoveFileExW, which also replaces and
// waits until the change is on disk.
#include "platform/backup_names.h"

#include "platform/win32/system_error.h"
#include "platform/win32/system_names.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

namespace {

constexpr DWORD ReplaceAndFlush = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

}  // namespace

bool NameExists(const std::string& name) {
    // A directory under the name is no file to keep: the copy refuses it as it stands.
    const DWORD attributes = ::GetFileAttributesW(SystemName(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string NameAsFound(const std::string& name) {
    return name;
}

SecondName GiveSecondName(const std::string& from, const std::string& to) {
    SecondName outcome;
    if (::CreateHardLinkW(SystemName(to).c_str(), SystemName(from).c_str(), nullptr))
        return outcome;
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) {
        outcome.refusal = Refusal::FileNotFound;
        return outcome;
    }
    if (!::MoveFileExW(SystemName(from).c_str(), SystemName(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
        outcome.refusal = LastRefusal();
        return outcome;
    }
    outcome.renamed = true;
    return outcome;
}

Refusal RenameOver(const std::string& from, const std::string& to, bool /*exactly*/) {
    if (!::MoveFileExW(SystemName(from).c_str(), SystemName(to).c_str(), ReplaceAndFlush))
        return LastRefusal();
    return Refusal::None;
}

Refusal RemoveName(const std::string& name) {
    if (::DeleteFileW(SystemName(name).c_str()))
        return Refusal::None;
    const DWORD code = ::GetLastError();
    return code == ERROR_FILE_NOT_FOUND ? Refusal::None : RefusalOfSystemError(code);
}

}  // namespace areaflag::platform
