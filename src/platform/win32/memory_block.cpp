#include "platform/memory_block.h"

#include "platform/win32/windows_api.h"

namespace areaflag::platform {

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
