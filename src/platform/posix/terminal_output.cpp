#include "platform/posix/terminal_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/retry.h"

namespace areaflag::platform {

void FlushOutput(TerminalOutput& out) {
    std::size_t done = 0;
    while (out.fd >= 0 && done < out.pending.size()) {
        const ssize_t n = posix::RetryOnInterrupt(
            [&] { return ::write(out.fd, out.pending.data() + done, out.pending.size() - done); });
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A non-blocking descriptor inherited from the caller: wait a while for room.
            pollfd ready{out.fd, POLLOUT, 0};
            if (::poll(&ready, 1, 1000) > 0)
                continue;
        }
        if (n <= 0)
            break;  // a closed pipe, a hung-up terminal: the output is dropped
        done += static_cast<std::size_t>(n);
    }
    out.pending.clear();
}

}  // namespace areaflag::platform
