/*
 * Maps private zero-filled pages on construction and gives them back on destruction.
 */
#include "platform/memory_block.h"

#include <sys/mman.h>

namespace areaflag::platform {

MemoryBlock::MemoryBlock(std::size_t size) {
    void* mapped =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // Failure, which size 0 also brings, is MAP_FAILED and not null; both members are then left
    // untouched.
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
