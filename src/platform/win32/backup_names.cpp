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

// A refusal of a new name because something stands there.
Refusal RefusalOfFreeName(DWORD code) {
    return code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS ? Refusal::NameTaken
                                                                     : RefusalOfSystemError(code);
}

}  // namespace

NameTrust TrustOfName(const std::string& name, const std::string& /*dataFile*/,
                      const std::string& /*secondNameOf*/) {
    NameTrust trust;
    const DWORD attributes = ::GetFileAttributesW(SystemName(name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
            trust.refusal = RefusalOfSystemError(code);
        return trust;
    }
    trust.exists = true;
    trust.hostPath = name;
    // A junction or symbolic link first: it may stand for a directory too.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        trust.foreign.kind = ReasonKind::SymbolicLink;
    else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        trust.foreign.kind = ReasonKind::Directory;
    return trust;
}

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
    const DWORD linkCode = ::GetLastError();
    if (linkCode == ERROR_FILE_NOT_FOUND || linkCode == ERROR_ALREADY_EXISTS ||
        linkCode == ERROR_FILE_EXISTS) {
        outcome.refusal = RefusalOfFreeName(linkCode);
        return outcome;
    }
    outcome.refusal = RenameToFreeName(from, to);
    if (outcome.refusal != Refusal::None)
        return outcome;
    outcome.renamed = true;
    return outcome;
}

Refusal RenameToFreeName(const std::string& from, const std::string& to) {
    // Without MOVEFILE_REPLACE_EXISTING the system refuses a name that is taken.
    if (!::MoveFileExW(SystemName(from).c_str(), SystemName(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return RefusalOfFreeName(::GetLastError());
    return Refusal::None;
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

// The Windows copy names its temporaries "afXXXX.TMP", which cannot be told from a file of
// that name that is not the copy's; they are left for the operator.
std::vector<LeftoverCopy> ClearLeftoverCopies(const std::string& /*backup*/,
                                              const std::string& /*dataFile*/) {
    return {};
}

}  // namespace areaflag::platform
