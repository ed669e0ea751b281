// Descriptors 0, 1 and 2 that are closed at start-up: the next open would take the lowest
// of them, so a data file or a temporary file could become standard error or output and
// receive the screen's lines. Each closed one is opened on /dev/null first.
#include "platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/retry.h"

namespace areaflag::platform {

namespace {

bool IsClosed(int fd) {
    return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

// /dev/null, or where it cannot be opened (a bare chroot), the root directory as a bare
// path: either takes the descriptor, and neither lets a write reach a file.
int OpenStandIn(int fd) {
    const int flags = (fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) | O_NOCTTY;
    const int opened = posix::RetryOnInterrupt([&] { return ::open("/dev/null", flags); });
    if (opened >= 0)
        return opened;
    return ::open("/", O_PATH | O_DIRECTORY);
}

}  // namespace

void OpenMissingStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (!IsClosed(fd))
            continue;
        // The lower descriptors are open by now, so the lowest free one is this one.
        const int opened = OpenStandIn(fd);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

}  // namespace areaflag::platform
