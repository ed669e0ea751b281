// Files on Win32: CreateFileW in shared mode (deny none), one access mode per open; the
// fall-back from read-write to write-only to read-only is the area store's. Reads and
// writes are positioned through the offset of an OVERLAPPED on a synchronous handle.
#include "platform/files.h"

#include <string>
#include <utility>

#include "platform/win32/learnt_name.h"
#include "platform/win32/names.h"
#include "platform/win32/system_error.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

namespace {

// A File carries its HANDLE as a number. INVALID_HANDLE_VALUE happens to be -1 as a
// number, as File::NoHandle is, but nothing relies on that: both ways convert "none"
// explicitly.
HANDLE HandleOf(const File& file) {
    return file.IsOpen() ? reinterpret_cast<HANDLE>(file.native()) : INVALID_HANDLE_VALUE;
}

File FileOf(UniqueHandle handle, Access access) {
    if (!handle.IsOpen())
        return File();
    return File(reinterpret_cast<File::NativeHandle>(handle.Release()), access);
}

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;

// One ReadFile or WriteFile moves at most this much; larger counts are taken in turns.
constexpr std::size_t LargestTransfer = 1u << 30;

DWORD DesiredAccess(Access access) {
    switch (access) {
        case Access::ReadWrite:
            return GENERIC_READ | GENERIC_WRITE;
        case Access::WriteOnly:
            return GENERIC_WRITE;
        case Access::ReadOnly:
            break;
    }
    return GENERIC_READ;
}

OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

DWORD TransferSize(std::size_t left) {
    return static_cast<DWORD>(left < LargestTransfer ? left : LargestTransfer);
}

bool IsDiskFull(DWORD code) {
    return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL;
}

// The volume serial number and the file index of an open file, and its length; unknown
// where the system gives none.
struct HandleInformation {
    FileIdentity identity;
    std::int64_t length = -1;
};

HandleInformation InformationOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info))
        return HandleInformation{};
    return HandleInformation{
        FileIdentity{true, info.dwVolumeSerialNumber,
                     (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow},
        static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
                                  info.nFileSizeLow)};
}

}  // namespace

// Names go to the system as they stand, which finds them whatever the case of their
// letters: the literal path is the name itself without its double quotes, and no lookup
// of its own is ever made. Without the quotes the full path made of it names the file the
// system opens: C:\My BBS\MWORK\FAREA.DAT for a line 1 of "C:\My BBS" in quotes, not the
// quoted text joined to the current directory.
FileName::FileName(std::string text) : text_(std::move(text)), learnt_(new Learnt) {
    if (IsBadFileName(text_))
        learnt_->refusal = Refusal::BadFileName;
    else
        learnt_->literalPath = NameWithoutQuotes(text_);
}

void FileName::DeleteLearnt::operator()(Learnt* learnt) const {
    delete learnt;
}

// An oplock's break is the system's own business on Windows: the open is not refused
// meanwhile, so there is no wait to show.
FileOpen OpenExistingFile(FileName& name, Access access, const WaitWatch& /*watch*/) {
    FileOpen result;
    if (name.learnt().refusal != Refusal::None) {
        result.refusal = name.learnt().refusal;
        return result;
    }
    // A directory cannot be opened this way (that needs FILE_FLAG_BACKUP_SEMANTICS): the
    // system refuses it as access denied.
    UniqueHandle handle(::CreateFileW(SystemName(name.learnt().literalPath).c_str(),
                                      DesiredAccess(access), ShareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.IsOpen()) {
        result.refusal = LastRefusal();
        result.hostPath = HostPathOf(name);
        // A directory is refused as access denied; say so, from the attributes the
        // refused name has.
        const DWORD attributes =
            ::GetFileAttributesW(SystemName(name.learnt().literalPath).c_str());
        if (result.refusal == Refusal::AccessDenied && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            result.reason.kind = ReasonKind::Directory;
        return result;
    }
    // Devices (CON, NUL, COM1, pipes) are no data files.
    if (::GetFileType(handle.Get()) != FILE_TYPE_DISK) {
        result.refusal = Refusal::AccessDenied;
        result.reason.kind = ReasonKind::Device;
        result.hostPath = HostPathOf(name);
        return result;
    }
    const HandleInformation information = InformationOf(handle.Get());
    result.file = FileOf(std::move(handle), access);
    result.identity = information.identity;
    result.length = information.length;
    return result;
}

std::string HostPathOf(const File& file) {
    if (!file.IsOpen())
        return {};
    std::string path(MAX_PATH * 4, '\0');
    const DWORD length =
        ::GetFinalPathNameByHandleA(reinterpret_cast<HANDLE>(file.native()), path.data(),
                                    static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    if (length == 0 || length >= path.size())
        return {};
    path.resize(length);
    // The system's answer starts with "\\?\"; the name a person knows does not.
    if (path.rfind("\\\\?\\UNC\\", 0) == 0)
        return "\\" + path.substr(7);
    if (path.rfind("\\\\?\\", 0) == 0)
        return path.substr(4);
    return path;
}

// The names of the backups are the command's lower-case texts; their words show each part
// as the file system has it.
std::string HostPathForName(const std::string& name) {
    return PathAsStored(HostPathOf(MakeFileName(name)));
}

std::string HostPathOf(const FileName& name) {
    if (name.learnt().refusal != Refusal::None)
        return {};
    // The full path the system makes of the name, in the same code page as the name.
    std::string full(MAX_PATH * 4, '\0');
    const DWORD length = ::GetFullPathNameA(name.learnt().literalPath.c_str(),
                                            static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size())
        return name.learnt().literalPath;
    full.resize(length);
    return full;
}

Refusal CreateEmptyFile(const std::string& name) {
    if (IsBadFileName(name))
        return Refusal::BadFileName;
    const UniqueHandle handle(::CreateFileW(SystemName(name).c_str(), GENERIC_WRITE, ShareAll,
                                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.IsOpen()) {
        // Made by someone else in the meantime: it exists now, which is what was wanted.
        if (::GetLastError() == ERROR_FILE_EXISTS)
            return Refusal::None;
        return LastRefusal();
    }
    return Refusal::None;
}

void File::Close() {
    if (handle_ == NoHandle)
        return;
    ::CloseHandle(HandleOf(*this));  // a refused close is ignored: the handle is gone
    handle_ = NoHandle;
}

FileLength LengthOf(const File& file) {
    FileLength result;
    const HANDLE handle = HandleOf(file);
    if (handle == INVALID_HANDLE_VALUE) {
        result.refusal = RefusalOfSystemError(ERROR_INVALID_HANDLE);
        return result;
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle, &size)) {
        result.refusal = LastRefusal();
        return result;
    }
    result.bytes = size.QuadPart;
    return result;
}

Transfer ReadAt(const File& file, std::uint64_t offset, unsigned char* into, std::size_t count) {
    Transfer result;
    const HANDLE handle = HandleOf(file);
    if (handle == INVALID_HANDLE_VALUE) {
        result.refusal = RefusalOfSystemError(ERROR_INVALID_HANDLE);
        return result;
    }
    // The access the file was opened with decides, not what the file system behind the
    // handle happens to allow.
    if (file.access() == Access::WriteOnly) {
        result.refusal = Refusal::AccessDenied;
        return result;
    }
    while (result.bytes < count) {
        OVERLAPPED at = At(offset + result.bytes);
        DWORD got = 0;
        if (!::ReadFile(handle, into + result.bytes, TransferSize(count - result.bytes), &got,
                        &at)) {
            const DWORD code = ::GetLastError();
            if (code == ERROR_HANDLE_EOF)
                break;  // the offset lies at or behind the end
            result.refusal = RefusalOfSystemError(code);
            return result;
        }
        if (got == 0)
            break;
        result.bytes += got;
    }
    return result;
}

Transfer WriteAt(const File& file, std::uint64_t offset, const unsigned char* from,
                 std::size_t count) {
    Transfer result;
    const HANDLE handle = HandleOf(file);
    if (handle == INVALID_HANDLE_VALUE) {
        result.refusal = RefusalOfSystemError(ERROR_INVALID_HANDLE);
        return result;
    }
    if (file.access() == Access::ReadOnly) {
        result.refusal = Refusal::AccessDenied;
        // Opened for reading alone because the file has the read-only attribute: say so.
        FILE_BASIC_INFO basic{};
        if (::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) &&
            (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
            result.reason.kind = ReasonKind::ReadOnlyAttribute;
            result.reason.place = HostPathOf(file);
            result.reason.number = (basic.FileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0 ? 1 : 0;
        }
        return result;
    }
    while (result.bytes < count) {
        OVERLAPPED at = At(offset + result.bytes);
        DWORD put = 0;
        if (!::WriteFile(handle, from + result.bytes, TransferSize(count - result.bytes), &put,
                         &at)) {
            const DWORD code = ::GetLastError();
            result.bytes += put;
            result.refusal = IsDiskFull(code) ? Refusal::DiskFull : RefusalOfSystemError(code);
            return result;
        }
        if (put == 0) {
            // The system takes nothing more and says nothing: there is no room.
            result.refusal = Refusal::DiskFull;
            return result;
        }
        result.bytes += put;
    }
    return result;
}

// The handle must have been opened for writing, as every handle that wrote has.
Refusal FlushToDisk(const File& file) {
    const HANDLE handle = HandleOf(file);
    if (handle == INVALID_HANDLE_VALUE)
        return RefusalOfSystemError(ERROR_INVALID_HANDLE);
    if (!::FlushFileBuffers(handle))
        return RefusalOfSystemError(::GetLastError());
    return Refusal::None;
}

// The next data of a file on Windows: every byte is taken as data, which is always true
// to what a read returns; a sparse file is compared byte for byte.
std::uint64_t NextDataAt(const File&, std::uint64_t offset) {
    return offset;
}

}  // namespace areaflag::platform
