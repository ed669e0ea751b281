// Backup names on Win32: a hard link made with CreateHardLinkW where the volume has them
// (NTFS), else a rename with MoveFileExW, which also replaces and waits until the change is
// on disk. A name made anew gets its last component in upper case; one that exists keeps
// its case. A refusal that the file's read-only attribute explains says so.
#include "platform/backup_names.h"

#include "platform/files.h"
#include "platform/win32/names.h"
#include "platform/win32/system_error.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

namespace {

constexpr DWORD ReplaceAndFlush = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

// A refusal of a new name because something stands there.
Refusal RefusalOfFreeName(DWORD code) {
    return code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS ? Refusal::NameTaken
                                                                     : RefusalOfSystemError(code);
}

// A refused change, with the read-only attribute of the target or the source as its reason
// where one of them has it.
NameChange Refused(Refusal refusal, const std::string& from, const std::string& to) {
    NameChange change(refusal);
    if (refusal != Refusal::AccessDenied)
        return change;
    change.reason = ReadOnlyReasonOf(to);
    if (change.reason.kind == ReasonKind::None && !from.empty())
        change.reason = ReadOnlyReasonOf(from);
    return change;
}

bool IsDotName(const std::string& name) {
    const std::size_t start = DirectoryPrefixOf(name).size();
    return start < name.size() && name[start] == '.';
}

// A file renamed to a name that begins with a dot is hidden, as such a name is on POSIX;
// one renamed from such a name to another is seen again. A refused change of the attribute
// leaves the file as it is: it is no part of keeping it.
void ShowOrHide(const std::string& from, const std::string& to) {
    const bool hide = IsDotName(to);
    if (hide == IsDotName(from))
        return;
    const std::wstring name = SystemName(to);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    DWORD changed = hide ? attributes | FILE_ATTRIBUTE_HIDDEN : attributes & ~FILE_ATTRIBUTE_HIDDEN;
    if (changed == attributes)
        return;
    if (changed == 0)
        changed = FILE_ATTRIBUTE_NORMAL;
    (void)::SetFileAttributesW(name.c_str(), changed);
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
    trust.hostPath = HostPathForName(name);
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
    return NameAsStored(name);
}

SecondName GiveSecondName(const std::string& from, const std::string& to) {
    SecondName outcome;
    // A second name of the same file: its attributes are the file's, so it is not hidden.
    if (::CreateHardLinkW(SystemName(NameToCreate(to)).c_str(), SystemName(from).c_str(), nullptr))
        return outcome;
    const DWORD linkCode = ::GetLastError();
    if (linkCode == ERROR_FILE_NOT_FOUND || linkCode == ERROR_ALREADY_EXISTS ||
        linkCode == ERROR_FILE_EXISTS) {
        outcome.refusal = RefusalOfFreeName(linkCode);
        return outcome;
    }
    const NameChange renamed = RenameToFreeName(from, to);
    outcome.refusal = renamed.refusal;
    outcome.reason = renamed.reason;
    outcome.renamed = renamed.refusal == Refusal::None;
    return outcome;
}

NameChange RenameToFreeName(const std::string& from, const std::string& to) {
    const std::string target = NameToCreate(to);
    // Without MOVEFILE_REPLACE_EXISTING the system refuses a name that is taken.
    if (!::MoveFileExW(SystemName(from).c_str(), SystemName(target).c_str(),
                       MOVEFILE_WRITE_THROUGH))
        return Refused(RefusalOfFreeName(::GetLastError()), from, target);
    ShowOrHide(from, target);
    return {};
}

NameChange RenameOver(const std::string& from, const std::string& to, bool exactly) {
    const std::string target = exactly ? to : NameToCreate(to);
    if (!::MoveFileExW(SystemName(from).c_str(), SystemName(target).c_str(), ReplaceAndFlush))
        return Refused(LastRefusal(), from, target);
    ShowOrHide(from, target);
    // A rename that only changes the case of the letters is taken by some file systems as a
    // rename onto the file itself, which changes nothing: then it goes by a name beside it.
    const std::string stored = NameAsStored(target);
    if (exactly && stored != target) {
        const std::string between = target + ".$$$";
        if (!::MoveFileExW(SystemName(stored).c_str(), SystemName(between).c_str(),
                           MOVEFILE_WRITE_THROUGH))
            return Refused(LastRefusal(), stored, between);
        if (!::MoveFileExW(SystemName(between).c_str(), SystemName(target).c_str(),
                           MOVEFILE_WRITE_THROUGH))
            return Refused(LastRefusal(), between, target);
    }
    return {};
}

NameChange RemoveName(const std::string& name) {
    if (::DeleteFileW(SystemName(name).c_str()))
        return {};
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND)
        return {};
    return Refused(RefusalOfSystemError(code), std::string(), name);
}

// The Windows copy names its temporaries "afXXXX.TMP", which cannot be told from a file of
// that name that is not the copy's; they are left for the operator.
std::vector<LeftoverCopy> ClearLeftoverCopies(const std::string& /*backup*/,
                                              const std::string& /*dataFile*/) {
    return {};
}

}  // namespace areaflag::platform
