// areaflag-win-helper: a stand-in for other programs in the Windows tests.
//   hold FILE MILLISECONDS   opens FILE without sharing, says "held", waits, exits 0
//   /C ...                   writes its command line as given into the file named by
//                            AREAFLAG_HELPER_RECORD (and the attributes of the file named
//                            by AREAFLAG_HELPER_PEEK, if set) and exits with status 7
//   lock FILE AREA MS        locks record AREA of FILE (shared open) for writing, says
//                            "locked", waits, exits 0; AREA "whole" locks the whole file,
//                            as far as a lock can reach
//   cut FILE BYTES           cuts FILE (shared open) to BYTES; exits 0 when the system
//                            took the cut, else 5
//   screen                   draws on the screen device (plain lines where there is no
//                            console) and exits 0
//   break ignore|default     ignores the break keys or not, says "ready", waits two
//                            seconds and exits 0 (unless a break key stops it first)
//   run FILE                 runs itself as the interpreter with the command
//                            "spawn FILE" and exits with its status
//   /C spawn FILE            starts "wait FILE" and waits for it
//   wait FILE                writes its process id and a line end into FILE, waits a
//                            minute and exits 0
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/display.h"
#include "platform/process.h"
#include "platform/win32/windows_api.h"

namespace {

int Hold(const char* name, const char* milliseconds) {
    const HANDLE file = ::CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 2;
    DWORD put = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), "held\r\n", 6, &put, nullptr);
    ::Sleep(static_cast<DWORD>(std::strtoul(milliseconds, nullptr, 10)));
    ::CloseHandle(file);
    return 0;
}

HANDLE OpenShared(const char* name) {
    return ::CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

int Lock(const char* name, const char* area, const char* milliseconds) {
    const HANDLE file = OpenShared(name);
    if (file == INVALID_HANDLE_VALUE)
        return 2;
    const bool whole = std::strcmp(area, "whole") == 0;
    const unsigned long long offset = whole ? 0 : (std::strtoull(area, nullptr, 10) - 1) * 4096ull;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD low = whole ? MAXDWORD : 4096;
    const DWORD high = whole ? MAXDWORD : 0;
    if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, low, high, &at))
        return 3;
    DWORD put = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), "locked\r\n", 8, &put, nullptr);
    ::Sleep(static_cast<DWORD>(std::strtoul(milliseconds, nullptr, 10)));
    ::CloseHandle(file);
    return 0;
}

int Cut(const char* name, const char* bytes) {
    const HANDLE file = OpenShared(name);
    if (file == INVALID_HANDLE_VALUE)
        return 2;
    LARGE_INTEGER length{};
    length.QuadPart = static_cast<LONGLONG>(std::strtoull(bytes, nullptr, 10));
    const bool cut = ::SetFilePointerEx(file, length, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
    ::CloseHandle(file);
    return cut ? 0 : 5;
}

int Record() {
    const char* name = std::getenv("AREAFLAG_HELPER_RECORD");
    if (name == nullptr)
        return 3;
    const HANDLE file = ::CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 4;
    std::string line = ::GetCommandLineA();
    // With AREAFLAG_HELPER_PEEK naming a file, that file's attributes as the copy sees them.
    if (const char* peek = std::getenv("AREAFLAG_HELPER_PEEK"); peek != nullptr) {
        const DWORD attributes = ::GetFileAttributesA(peek);
        line += "\r\nattributes:";
        if (attributes == INVALID_FILE_ATTRIBUTES)
            line += " none";
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0)
            line += " hidden";
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
            line += " read-only";
    }
    DWORD put = 0;
    ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &put, nullptr);
    ::CloseHandle(file);
    return 7;
}

void Text(areaflag::platform::PlainLines& lines, const std::string& text) {
    lines.Text(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

int Screen() {
    using namespace areaflag::platform;
    const OpenedScreen opened = OpenScreen();
    if (!opened.lines || opened.frames)
        return 5;  // standard error is no console: plain lines, and no frames
    PlainLines& lines = *opened.lines;
    Text(lines, "Backing up FAREA.DAT to FAREA.001");
    lines.EndLine();
    Text(lines, std::string("tab\tcr\rnul", 10) + std::string(1, '\0') + "\xB0");
    lines.EndLine();
    Text(lines, "Error 53");
    lines.Flush();
    return 0;  // the lines go with `opened` and end the open line
}

int Break(const char* mode) {
    std::optional<areaflag::platform::BreakKeysIgnored> ignored;
    if (std::strcmp(mode, "ignore") == 0)
        ignored.emplace();
    DWORD put = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), "ready", 5, &put, nullptr);
    ::Sleep(2000);
    return 0;
}

std::string OwnPath() {
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

int Run(const char* file) {
    const areaflag::platform::InterpreterRun run =
        areaflag::platform::RunInterpreter(OwnPath(), std::string("spawn ") + file);
    return run.exited ? run.exitStatus : 9;
}

int Spawn(const char* file) {
    std::string line = "\"" + OwnPath() + "\" wait " + file;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &child))
        return 2;
    ::WaitForSingleObject(child.hProcess, INFINITE);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    return 0;
}

int Wait(const char* file) {
    const HANDLE out = ::CreateFileA(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return 2;
    const std::string pid = std::to_string(::GetCurrentProcessId()) + "\n";
    DWORD put = 0;
    ::WriteFile(out, pid.data(), static_cast<DWORD>(pid.size()), &put, nullptr);
    ::CloseHandle(out);
    ::Sleep(60000);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "hold") == 0)
        return Hold(argv[2], argv[3]);
    if (argc == 5 && std::strcmp(argv[1], "lock") == 0)
        return Lock(argv[2], argv[3], argv[4]);
    if (argc == 4 && std::strcmp(argv[1], "cut") == 0)
        return Cut(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "run") == 0)
        return Run(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "/C") == 0 && std::strcmp(argv[2], "spawn") == 0)
        return Spawn(argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "wait") == 0)
        return Wait(argv[2]);
    if (argc >= 2 && std::strcmp(argv[1], "/C") == 0)
        return Record();
    if (argc == 2 && std::strcmp(argv[1], "screen") == 0)
        return Screen();
    if (argc == 3 && std::strcmp(argv[1], "break") == 0)
        return Break(argv[2]);
    return 1;
}
