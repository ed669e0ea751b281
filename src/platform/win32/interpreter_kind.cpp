// COMSPEC judged by what it is, as CreateProcess would take the name: the start's own
// answer for a name it would refuse, a batch file by its extension, the system's cmd.exe
// by being the same file as the one in the system directory, and areaflag-cmd by its mark
// in a PE file for the machine the program itself runs on.
#include "platform/interpreter_kind.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/access_checks.h"
#include "platform/win32/names.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

namespace {

bool EndsWithNoCase(const std::string& name, const char* ending) {
    const std::size_t length = std::strlen(ending);
    return name.size() >= length && ::_stricmp(name.c_str() + (name.size() - length), ending) == 0;
}

UniqueHandle OpenToRead(const std::string& name) {
    return UniqueHandle(::CreateFileW(SystemName(name).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool SameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION first{};
    BY_HANDLE_FILE_INFORMATION second{};
    return ::GetFileInformationByHandle(a, &first) && ::GetFileInformationByHandle(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

bool IsSystemCmd(HANDLE file) {
    char directory[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryA(directory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    const UniqueHandle cmd(OpenToRead(std::string(directory, length) + "\\cmd.exe"));
    return cmd.IsOpen() && SameFile(file, cmd.Get());
}

// The path the open reached, links followed, without the "\\?\" the system puts before it.
std::string ReachedPath(HANDLE file, const std::string& name) {
    char path[4096] = {};
    const DWORD length = ::GetFinalPathNameByHandleA(file, path, sizeof path, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= sizeof path)
        return name;
    std::string reached(path, length);
    if (reached.rfind("\\\\?\\UNC\\", 0) == 0)
        return "\\" + reached.substr(7);
    if (reached.rfind("\\\\?\\", 0) == 0)
        return reached.substr(4);
    return reached;
}

bool ReadAt(HANDLE file, std::uint64_t offset, void* bytes, DWORD count, DWORD& got) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    got = 0;
    return ::ReadFile(file, bytes, count, &got, &at) != 0;
}

// The machine field of a PE image's file header, or 0 when the bytes are no PE image.
unsigned MachineOf(const unsigned char* dos, std::size_t available,
                   const std::function<bool(std::uint32_t, unsigned char*)>& readHeader) {
    if (available < 0x40 || dos[0] != 'M' || dos[1] != 'Z')
        return 0;
    const std::uint32_t peAt =
        dos[0x3C] | dos[0x3D] << 8 | dos[0x3E] << 16 | static_cast<std::uint32_t>(dos[0x3F]) << 24;
    unsigned char header[6] = {};
    if (!readHeader(peAt, header) || std::memcmp(header, "PE\0\0", 4) != 0)
        return 0;
    return header[4] | header[5] << 8;
}

// Whether the file is a PE image for the machine of the program's own image.
bool IsOwnPeImage(HANDLE file) {
    const auto* own = reinterpret_cast<const unsigned char*>(::GetModuleHandleW(nullptr));
    const unsigned ownMachine = MachineOf(own, 0x40, [&](std::uint32_t at, unsigned char* header) {
        std::memcpy(header, own + at, 6);
        return true;
    });
    unsigned char dos[0x40] = {};
    DWORD got = 0;
    if (!ReadAt(file, 0, dos, sizeof dos, got))
        return false;
    const unsigned machine = MachineOf(dos, got, [&](std::uint32_t at, unsigned char* header) {
        DWORD read = 0;
        return ReadAt(file, at, header, 6, read) && read == 6;
    });
    return machine != 0 && machine == ownMachine;
}

// A program of more than this is no areaflag-cmd; its bytes are not read.
constexpr std::uint64_t LargestInterpreter = std::uint64_t{64} << 20;

bool CarriesMark(HANDLE file) {
    InterpreterMarkSearch search;
    constexpr DWORD PieceBytes = 64 * 1024;
    const auto piece = std::make_unique<char[]>(PieceBytes);
    std::uint64_t at = 0;
    DWORD got = 0;
    while (!search.found() && at < LargestInterpreter &&
           ReadAt(file, at, piece.get(), PieceBytes, got) && got > 0) {
        search.Feed(std::string_view(piece.get(), got));
        at += got;
    }
    return search.found();
}

}  // namespace

// As on POSIX, the mark is only as strong as its place: an executable image for this
// machine that carries the whole mark. A batch file, a script or a text that holds the
// mark is never taken for areaflag-cmd; an image made on purpose to carry it would be.
InterpreterIdentity IdentifyInterpreter(const std::string& program) {
    InterpreterIdentity identity;
    const std::string name = NameWithoutQuotes(program);
    InterpreterRun start = StartAnswerOf(program);
    if (start.refusal != Refusal::None) {
        identity = RefusedStartIdentity(start);
        identity.hostPath = name;
        return identity;
    }
    identity.hostPath = name;
    const UniqueHandle file(OpenToRead(name));
    if (file.IsOpen())
        identity.hostPath = ReachedPath(file.Get(), name);
    // A batch file is no program: the system runs it through cmd.exe, which reads the
    // command line again; it is told as such.
    if (EndsWithNoCase(name, ".BAT") || EndsWithNoCase(name, ".CMD")) {
        identity.kind = InterpreterKind::BatchFile;
        return identity;
    }
    if (!file.IsOpen())
        return identity;
    if (IsSystemCmd(file.Get()))
        identity.kind = InterpreterKind::SystemCmd;
    else if (IsOwnPeImage(file.Get()) && CarriesMark(file.Get()))
        identity.kind = InterpreterKind::AreaflagCmd;
    return identity;
}

}  // namespace areaflag::platform
