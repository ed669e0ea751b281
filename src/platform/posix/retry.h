#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace areaflag::platform::posix {

// Calls `call` again for as long as a signal interrupts it (-1 with EINTR); returns its
// first other result, with errno as the call left it.
template <typename Call>
auto RetryOnInterrupt(Call call) {
    for (;;) {
        auto result = call();
        if (!(result == -1 && errno == EINTR))
            return result;
    }
}

// Writes all `count` bytes, going on after short writes and interruptions. Returns the
// bytes written; fewer than `count` means the write failed, with errno set (ENOSPC when
// the system took nothing and gave no reason).
inline std::size_t WriteFully(int fd, const void* from, std::size_t count) {
    const auto* bytes = static_cast<const unsigned char*>(from);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t put =
            RetryOnInterrupt([&] { return ::write(fd, bytes + done, count - done); });
        if (put < 0)
            return done;
        if (put == 0) {
            errno = ENOSPC;
            return done;
        }
        done += static_cast<std::size_t>(put);
    }
    return done;
}

}  // namespace areaflag::platform::posix
