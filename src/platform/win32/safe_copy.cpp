// The safe copy: the source goes byte for byte into a new file beside the target, which
// is flushed to disk and then moved over the target in one step, so an old target stays
// whole until the new one is complete.
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/win32/file_names.h"
#include "platform/win32/system_error.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr std::size_t kCopyBlock = 64 * 1024;

struct TemporaryFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::string name;
    Refusal refusal = Refusal::None;
};

// A new file with a name of its own in the target's directory. The process id and a
// counter make the name; one that exists already (a copy by another process) is skipped.
TemporaryFile CreateTemporaryBeside(const std::string& target) {
    static unsigned counter = 0;
    const std::string directory = DirectoryPrefixOf(target);
    TemporaryFile temporary;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        temporary.name = directory + "af" + std::to_string(::GetCurrentProcessId()) + "-" +
                         std::to_string(++counter) + ".tmp";
        temporary.handle = ::CreateFileA(temporary.name.c_str(), GENERIC_WRITE, 0, nullptr,
                                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (temporary.handle != INVALID_HANDLE_VALUE)
            return temporary;
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
            temporary.refusal = RefusalOfSystemError(code);
            return temporary;
        }
    }
    temporary.refusal = RefusalOfSystemError(ERROR_FILE_EXISTS);
    return temporary;
}

// Copies everything from `from` into `to`; tells which side refused.
CopyOutcome CopyContents(HANDLE from, HANDLE to, const std::string& source,
                         const std::string& target) {
    std::vector<unsigned char> block(kCopyBlock);
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(from, block.data(), static_cast<DWORD>(block.size()), &got, nullptr))
            return CopyOutcome{LastRefusal(), source};
        if (got == 0)
            return CopyOutcome{};
        DWORD done = 0;
        while (done < got) {
            DWORD put = 0;
            if (!::WriteFile(to, block.data() + done, got - done, &put, nullptr)) {
                const DWORD code = ::GetLastError();
                const bool full = code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL;
                return CopyOutcome{full ? Refusal::DiskFull : RefusalOfSystemError(code), target};
            }
            if (put == 0)
                return CopyOutcome{Refusal::DiskFull, target};
            done += put;
        }
    }
}

}  // namespace

CopyOutcome CopyFileSafely(const std::string& source, const std::string& target) {
    if (IsBadFileName(source))
        return CopyOutcome{Refusal::BadFileName, source};
    if (IsBadFileName(target))
        return CopyOutcome{Refusal::BadFileName, target};

    const HANDLE from = ::CreateFileA(source.c_str(), GENERIC_READ, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (from == INVALID_HANDLE_VALUE)
        return CopyOutcome{LastRefusal(), source};
    if (::GetFileType(from) != FILE_TYPE_DISK) {
        ::CloseHandle(from);
        return CopyOutcome{Refusal::AccessDenied, source};
    }

    // A read-only target is kept as it is: the move over it would be refused in the end
    // anyway, and not every file system behind the API refuses it.
    const DWORD targetAttributes = ::GetFileAttributesA(target.c_str());
    if (targetAttributes != INVALID_FILE_ATTRIBUTES &&
        (targetAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        ::CloseHandle(from);
        return CopyOutcome{Refusal::AccessDenied, target};
    }

    TemporaryFile temporary = CreateTemporaryBeside(target);
    if (temporary.handle == INVALID_HANDLE_VALUE) {
        ::CloseHandle(from);
        return CopyOutcome{temporary.refusal, target};
    }

    CopyOutcome outcome = CopyContents(from, temporary.handle, source, target);
    ::CloseHandle(from);
    if (outcome.refusal == Refusal::None && !::FlushFileBuffers(temporary.handle))
        outcome = CopyOutcome{LastRefusal(), target};
    if (!::CloseHandle(temporary.handle) && outcome.refusal == Refusal::None)
        outcome = CopyOutcome{LastRefusal(), target};
    if (outcome.refusal == Refusal::None &&
        !::MoveFileExA(temporary.name.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        outcome = CopyOutcome{LastRefusal(), target};
    }
    if (outcome.refusal != Refusal::None)
        ::DeleteFileA(temporary.name.c_str());
    return outcome;
}

}  // namespace areaflag::platform
