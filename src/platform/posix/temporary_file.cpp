#include "platform/posix/temporary_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/posix/linux_features.h"
#include "platform/posix/retry.h"

namespace areaflag::platform::posix {

namespace {

// Six letters or digits that differ from call to call and from process to process. The
// kernel's random bytes, or where none can be had yet (very early at boot), the clock,
// the process id and the attempt; creating with O_EXCL settles any collision either way.
std::string RandomSuffix(unsigned attempt) {
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uint64_t mix = 0;
    if (::getrandom(&mix, sizeof mix, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof mix)) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        mix = static_cast<std::uint64_t>(now.tv_nsec) ^
              (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
              (static_cast<std::uint64_t>(::getpid()) << 40) ^
              (static_cast<std::uint64_t>(attempt) * 0x9E3779B97F4A7C15ULL);
    }
    std::string suffix(6, 'a');
    for (char& c : suffix) {
        c = Letters[mix % 36];
        mix /= 36;
    }
    return suffix;
}

// Whether the refusal of an unnamed file means only that this file system or kernel
// offers none (EISDIR from kernels that do not know the flag), so a named one must do.
bool UnnamedNotOffered(int err) {
    return err == EOPNOTSUPP || err == EISDIR || err == EINVAL;
}

}  // namespace

TemporaryFile::~TemporaryFile() {
    fd_.Reset();
    if (!name_.empty())
        ::unlinkat(directoryFd_, name_.c_str(), 0);
}

int TemporaryFile::Create(int directoryFd, const std::string& targetName, mode_t permissions) {
    directoryFd_ = directoryFd;
    // Built by appending: the name is a hidden file named after the target.
    prefix_.reserve(48);
    prefix_ += '.';
    prefix_.append(targetName, 0, 40);
    prefix_ += '.';

    const int unnamed = OpenUnnamedFile(directoryFd, permissions);
    if (unnamed >= 0) {
        fd_.Reset(unnamed);
        return 0;
    }
    if (!UnnamedNotOffered(errno))
        return errno;

    int err = EEXIST;
    for (unsigned attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        std::string name = prefix_ + RandomSuffix(attempt);
        const int fd = RetryOnInterrupt([&] {
            return ::openat(directoryFd, name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                            permissions);
        });
        if (fd >= 0) {
            fd_.Reset(fd);
            name_ = std::move(name);
            return 0;
        }
        err = errno;
    }
    return err;
}

int TemporaryFile::Name() {
    int err = EEXIST;
    for (unsigned attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        std::string name = prefix_ + RandomSuffix(attempt);
        if (NameUnnamedFile(fd_.Get(), directoryFd_, name) == 0) {
            name_ = std::move(name);
            return 0;
        }
        err = errno;
    }
    return err;
}

int TemporaryFile::Commit(const std::string& targetName) {
    if (name_.empty()) {
        if (const int err = Name(); err != 0)
            return err;
    }
    if (::close(fd_.Release()) != 0)
        return errno;
    if (::renameat(directoryFd_, name_.c_str(), directoryFd_, targetName.c_str()) != 0)
        return errno;
    name_.clear();
    return 0;
}

}  // namespace areaflag::platform::posix
