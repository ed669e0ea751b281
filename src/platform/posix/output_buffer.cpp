#include "platform/posix/output_buffer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/retry.h"

namespace areaflag::platform {

void WriteOut(int fd, const char* bytes, std::size_t count) {
    std::size_t done = 0;
    while (fd >= 0 && done < count) {
        const ssize_t n =
            posix::RetryOnInterrupt([&] { return ::write(fd, bytes + done, count - done); });
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A non-blocking descriptor inherited from the caller: wait a while for room.
            pollfd ready{fd, POLLOUT, 0};
            if (::poll(&ready, 1, 1000) > 0)
                continue;
        }
        if (n <= 0)
            break;  // a closed pipe, a hung-up terminal: the output is dropped
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace areaflag::platform
