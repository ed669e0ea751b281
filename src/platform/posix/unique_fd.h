#pragma once

#include <unistd.h>

#include "platform/unique_owner.h"

namespace areaflag::platform::posix {

struct DescriptorTraits {
    using Native = int;
    static int None() { return -1; }
    static bool Holds(int fd) { return fd >= 0; }
    static bool Close(int fd) { return ::close(fd) == 0; }
};

// A file descriptor that closes itself.
using UniqueFd = UniqueOwner<DescriptorTraits>;

}  // namespace areaflag::platform::posix
