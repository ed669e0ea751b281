// The command tail, the environment, writes that fail instead of signalling, the
// start-up memory test and the start-up message, and the memory taken straight from the
// system.
#include "platform/process.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "platform/posix/retry.h"

namespace areaflag::platform {

std::string CommandTail(int argc, char** argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            tail += ' ';
        tail += argv[i];
    }
    return tail;
}

bool FindEnvironment(const std::string& name, std::string& value) {
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const char* text = *entry;
        if (std::strncmp(text, name.c_str(), name.size()) == 0 && text[name.size()] == '=') {
            value = text + name.size() + 1;
            return true;
        }
    }
    return false;
}

void LetWritesFailInsteadOfSignalling() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // A closed pipe then gives EPIPE, and a write past the file-size limit EFBIG.
    ::sigaction(SIGPIPE, &ignore, nullptr);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

bool ReserveRunMemory(std::size_t bytes) {
    // Ask the system for the memory: a limit on the address space (ulimit -v) refuses it
    // here, and a system that accounts what it promises (no overcommit) counts it against
    // what it has. The pages are not touched: that would only make them resident for the
    // moment before they are given back, and so raise the run's peak memory by the whole
    // block. Not through the allocator: from a freed block this large it would learn to
    // keep every later block up to that size in its heap, never given back.
    return MemoryBlock(bytes).Bytes() != nullptr;
}

void WriteStartupMessage(const std::string& message) {
    posix::WriteFully(STDOUT_FILENO, message.data(), message.size());  // what fails is dropped
}

MemoryBlock::MemoryBlock(std::size_t size) {
    void* mapped =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return;
    bytes_ = static_cast<unsigned char*>(mapped);
    size_ = size;
}

MemoryBlock::~MemoryBlock() {
    if (bytes_ != nullptr)
        ::munmap(bytes_, size_);
}

}  // namespace areaflag::platform
