// The command tail, the environment, writes that fail instead of signalling, the
// start-up memory test and the start-up message, and the memory taken straight from the
// system.
#include "platform/process.h"

#include <cstring>

#include "platform/win32/command_line.h"
#include "platform/win32/windows_api.h"
#include "platform/win32/write_fully.h"

namespace areaflag::platform {

std::string CommandTail(int, char**) {
    // The C runtime's argv has lost the blanks and quotes as they were typed; the system's
    // own command line still has them.
    const char* line = ::GetCommandLineA();
    return TailAfterProgramName(line != nullptr ? line : "");
}

namespace {

// A byte with an ASCII lower-case letter made upper case; every other byte as it is.
unsigned char AsciiUpper(unsigned char byte) {
    return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

// True when `entry` starts with `name`, ASCII letters compared without case.
bool SameNameIgnoringCase(const char* entry, const std::string& name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto a = static_cast<unsigned char>(entry[i]);
        if (a == 0)
            return false;
        if (AsciiUpper(a) != AsciiUpper(static_cast<unsigned char>(name[i])))
            return false;
    }
    return true;
}

}  // namespace

bool FindEnvironment(const std::string& name, std::string& value) {
    char* block = ::GetEnvironmentStringsA();
    if (block == nullptr)
        return false;
    bool found = false;
    // The block is a row of "NAME=VALUE" entries, each closed by a NUL, with an empty
    // entry at the end. Windows treats variable names without regard to case and keeps
    // its interpreter as "ComSpec", so names match here whatever the case of their ASCII
    // letters; the first entry that matches wins.
    for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1) {
        if (SameNameIgnoringCase(entry, name) && entry[name.size()] == '=') {
            value = entry + name.size() + 1;
            found = true;
            break;
        }
    }
    ::FreeEnvironmentStringsA(block);
    return found;
}

void LetWritesFailInsteadOfSignalling() {
    // A write to a closed pipe or to a full disk already fails with an error code here;
    // no signal ends the program.
}

bool ReserveRunMemory(std::size_t bytes) {
    // Committing the memory charges it to the system at once, so a system that cannot
    // give it says so now rather than in the middle of a run.
    return MemoryBlock(bytes).Bytes() != nullptr;
}

void WriteStartupMessage(const std::string& message) {
    WriteToStandardHandle(STD_OUTPUT_HANDLE, message);
}

MemoryBlock::MemoryBlock(std::size_t size) {
    // Committed at once, so the system charges the memory now or refuses it now.
    void* block = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (block == nullptr)
        return;
    bytes_ = static_cast<unsigned char*>(block);
    size_ = size;
}

MemoryBlock::~MemoryBlock() {
    if (bytes_ != nullptr)
        ::VirtualFree(bytes_, 0, MEM_RELEASE);
}

}  // namespace areaflag::platform
