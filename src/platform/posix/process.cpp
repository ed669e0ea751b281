// The command tail, the environment, writes that fail instead of signalling, the
// start-up memory test and the start-up message.
#include "platform/process.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <new>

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
    // Ask for the memory and touch every page of it, so that a system that would only
    // promise it (overcommit) has to hand it over now rather than in the middle of a run.
    unsigned char* block = new (std::nothrow) unsigned char[bytes];
    if (block == nullptr)
        return false;
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::size_t step = page > 0 ? static_cast<std::size_t>(page) : 4096;
    for (std::size_t at = 0; at < bytes; at += step) {
        block[at] = 1;
    }
    // Keep the compiler from dropping the touches along with the block.
    asm volatile("" : : "r"(block) : "memory");
    delete[] block;
    return true;
}

void WriteStartupMessage(const std::string& message) {
    posix::WriteFully(STDOUT_FILENO, message.data(), message.size());  // what fails is dropped
}

}  // namespace areaflag::platform
