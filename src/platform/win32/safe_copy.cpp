// The safe copy: the source goes byte for byte into a new file beside the target, which
// is flushed to disk and then moved over the target in one step, so an old target stays
// whole until the new one is complete. A target that exists keeps its name as stored; a
// new one gets its last component in upper case.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/win32/names.h"
#include "platform/win32/system_error.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr std::size_t CopyBlock = 64 * 1024;

struct TemporaryFile {
    UniqueHandle handle;
    std::string name;
    Refusal refusal = Refusal::None;
};

// Where the temporary file goes: the target's own directory. A target without a
// directory part lies in the current directory (of its drive, for "C:NAME"), which "."
// names.
std::string TemporaryDirectoryFor(const std::string& target) {
    std::string directory = DirectoryPrefixOf(target);
    if (directory.empty() || directory.back() == ':')
        directory += '.';
    return directory;
}

// A new file beside the target, open for writing without sharing, named "af", four hex
// digits and ".TMP". It is created only where no file has its name, so copies running at
// the same time never share one; the digits start from the clock and the process, and
// go on past names that exist. (The system's own GetTempFileName takes no directory
// longer than MAX_PATH less 14 characters.)
TemporaryFile CreateTemporaryBeside(const std::string& target) {
    static const char HexDigits[] = "0123456789ABCDEF";
    TemporaryFile temporary;
    const std::string directory = TemporaryDirectoryFor(target);
    const std::string separator =
        directory.empty() || directory.back() == '\\' || directory.back() == '/' ? "" : "\\";
    const DWORD start = ::GetTickCount() ^ (::GetCurrentProcessId() << 4);
    for (DWORD attempt = 0; attempt < 0x10000; ++attempt) {
        const DWORD number = (start + attempt) & 0xFFFF;
        std::string name = directory + separator + "af";
        for (int shift = 12; shift >= 0; shift -= 4)
            name += HexDigits[(number >> shift) & 0xF];
        name += ".TMP";
        temporary.handle.Reset(::CreateFileW(SystemName(name).c_str(), GENERIC_WRITE, 0, nullptr,
                                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (temporary.handle.IsOpen()) {
            temporary.name = std::move(name);
            return temporary;
        }
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)
            continue;
        // A directory that is missing, or is a file, may come back as "not a directory";
        // creating a file in it is "path not found", and so is this.
        temporary.refusal =
            code == ERROR_DIRECTORY ? Refusal::PathNotFound : RefusalOfSystemError(code);
        return temporary;
    }
    temporary.refusal = RefusalOfSystemError(ERROR_FILE_EXISTS);
    return temporary;
}

// Copies everything from `from` into `to`; tells which side refused.
CopyOutcome CopyContents(HANDLE from, HANDLE to, const std::string& source,
                         const std::string& target) {
    std::vector<unsigned char> block(CopyBlock);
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

    UniqueHandle from(::CreateFileW(SystemName(source).c_str(), GENERIC_READ, ShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!from.IsOpen())
        return CopyOutcome{LastRefusal(), source};
    if (::GetFileType(from.Get()) != FILE_TYPE_DISK)
        return CopyOutcome{Refusal::AccessDenied, source};

    // A read-only target is kept as it is: the move over it would be refused in the end
    // anyway, and not every file system behind the API refuses it.
    const DWORD targetAttributes = ::GetFileAttributesW(SystemName(target).c_str());
    if (targetAttributes != INVALID_FILE_ATTRIBUTES &&
        (targetAttributes & FILE_ATTRIBUTE_READONLY) != 0)
        return CopyOutcome{Refusal::AccessDenied, target, ReadOnlyReasonOf(target)};

    TemporaryFile temporary = CreateTemporaryBeside(target);
    if (!temporary.handle.IsOpen())
        return CopyOutcome{temporary.refusal, target};

    CopyOutcome outcome = CopyContents(from.Get(), temporary.handle.Get(), source, target);
    from.Reset();  // the source is let go before anything is moved
    if (outcome.refusal == Refusal::None && !::FlushFileBuffers(temporary.handle.Get()))
        outcome = CopyOutcome{LastRefusal(), target};
    // The close can still refuse writes the system held back.
    if (!temporary.handle.Close() && outcome.refusal == Refusal::None)
        outcome = CopyOutcome{LastRefusal(), target};
    // An existing target's attributes go to the file that replaces it, as a file keeps
    // them when it is rewritten (read-only aside, which is refused above).
    constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                     FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD kept = targetAttributes != INVALID_FILE_ATTRIBUTES &&
                               (targetAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0
                           ? targetAttributes & KeptAttributes
                           : 0;
    if (outcome.refusal == Refusal::None && kept != 0 &&
        !::SetFileAttributesW(SystemName(temporary.name).c_str(), kept)) {
        outcome = CopyOutcome{LastRefusal(), target};
    }
    if (outcome.refusal == Refusal::None &&
        !::MoveFileExW(SystemName(temporary.name).c_str(), SystemName(NameToCreate(target)).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        outcome = CopyOutcome{LastRefusal(), target};
    }
    if (outcome.refusal != Refusal::None)
        ::DeleteFileW(SystemName(temporary.name).c_str());
    return outcome;
}

Refusal ReplaceFileSafely(const std::string& name, const std::string& bytes) {
    if (IsBadFileName(name))
        return Refusal::BadFileName;
    TemporaryFile temporary = CreateTemporaryBeside(name);
    if (!temporary.handle.IsOpen())
        return temporary.refusal;
    Refusal refusal = Refusal::None;
    std::size_t done = 0;
    while (refusal == Refusal::None && done < bytes.size()) {
        DWORD put = 0;
        const auto count =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, CopyBlock));
        if (!::WriteFile(temporary.handle.Get(), bytes.data() + done, count, &put, nullptr)) {
            const DWORD code = ::GetLastError();
            refusal = code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL
                          ? Refusal::DiskFull
                          : RefusalOfSystemError(code);
        } else if (put == 0) {
            refusal = Refusal::DiskFull;
        }
        done += put;
    }
    if (refusal == Refusal::None && !::FlushFileBuffers(temporary.handle.Get()))
        refusal = LastRefusal();
    if (!temporary.handle.Close() && refusal == Refusal::None)
        refusal = LastRefusal();
    if (refusal == Refusal::None &&
        !::MoveFileExW(SystemName(temporary.name).c_str(), SystemName(name).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        refusal = LastRefusal();
    if (refusal != Refusal::None)
        ::DeleteFileW(SystemName(temporary.name).c_str());
    return refusal;
}

}  // namespace areaflag::platform
