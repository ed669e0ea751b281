#pragma once

#include <cstddef>

namespace areaflag::platform {

// A block of memory taken straight from the system and given back to it when the value
// ends. A buffer that one step of a run needs (the comparison of the backup) then leaves
// nothing behind for the rest of the run; the allocator would keep a freed block in the
// process's heap. The bytes start as zeros and are not touched until used.
class MemoryBlock {
  public:
    // Bytes() is null when the system refuses the memory.
    explicit MemoryBlock(std::size_t size);
    MemoryBlock(const MemoryBlock&) = delete;
    MemoryBlock& operator=(const MemoryBlock&) = delete;
    ~MemoryBlock();

    unsigned char* Bytes() const { return bytes_; }

  private:
    unsigned char* bytes_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace areaflag::platform
