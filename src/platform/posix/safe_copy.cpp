// The safe copy: source into a temporary file beside the target, flushed, renamed over it.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/files.h"
#include "platform/posix/dos_names.h"
#include "platform/posix/refusal_from_errno.h"

namespace areaflag::platform {

namespace {

using posix::RefusalFromErrno;

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int value) : fd(value) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    int Release() {
        const int value = fd;
        fd = -1;
        return value;
    }
};

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string LastComponentOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name for the temporary file: a dot, the start of the target's name, a dot and six
// characters that differ from call to call and from process to process.
std::string TemporaryName(const std::string& directory, const std::string& targetName,
                          unsigned attempt) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t mix = static_cast<std::uint64_t>(now.tv_nsec) ^
                        (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
                        (static_cast<std::uint64_t>(::getpid()) << 40) ^
                        (static_cast<std::uint64_t>(attempt) * 0x9E3779B97F4A7C15ULL);
    mix ^= mix >> 33;
    mix *= 0xFF51AFD7ED558CCDULL;
    mix ^= mix >> 33;
    std::string name = "." + targetName.substr(0, 40) + ".";
    for (int i = 0; i < 6; ++i) {
        name += kLetters[mix % 36];
        mix /= 36;
    }
    return directory == "/" ? "/" + name : directory + "/" + name;
}

struct Temporary {
    int err = 0;
    int fd = -1;
    std::string path;
};

// Creates a new file with a unique name in `directory`; 0666 less the umask, as for any
// newly created file.
Temporary CreateTemporary(const std::string& directory, const std::string& targetName) {
    Temporary temporary;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        temporary.path = TemporaryName(directory, targetName, attempt);
        temporary.fd = ::open(temporary.path.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (temporary.fd >= 0)
            return temporary;
        if (errno != EEXIST)
            break;
    }
    temporary.err = errno;
    return temporary;
}

bool WriteAll(int fd, const unsigned char* from, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(fd, from + done, count - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (put == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

CopyOutcome Refused(Refusal refusal, const std::string& name) {
    return CopyOutcome{refusal, name};
}

// Flushes the directory that holds the renamed file, so that the new name is on disk.
// A file system that cannot flush directories (EINVAL) has nothing to flush.
Refusal FlushDirectory(const std::string& directory) {
    Descriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0)
        return Refusal::None;
    if (::fsync(dir.fd) != 0 && errno != EINVAL && errno != EROFS)
        return RefusalFromErrno(errno);
    return Refusal::None;
}

// What copying in the kernel achieved: the whole file, nothing (not offered here: the
// caller copies through a buffer from where the offsets stand), or a refusal.
struct CopyStep {
    bool done = false;
    int err = 0;
    bool sourceFailed = false;
};

CopyStep CopyInKernel(int from, int to) {
    CopyStep step;
    constexpr std::size_t Chunk = std::size_t{1} << 30;
    for (;;) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, Chunk, 0);
        if (copied > 0)
            continue;
        if (copied == 0) {
            step.done = true;
            return step;
        }
        if (errno == EINTR)
            continue;
        if (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP ||
            errno == EBADF || errno == ETXTBSY || errno == EPERM)
            return step;  // not offered for these files; the buffer copy goes on from here
        step.err = errno;
        step.sourceFailed = errno == EIO;
        return step;
    }
}

}  // namespace

CopyOutcome CopyFileSafely(const std::string& source, const std::string& target) {
    // The source: an existing regular file, found as any name is.
    const posix::ResolvedName from = posix::ResolveDosName(source);
    if (from.refusal != Refusal::None)
        return Refused(from.refusal, source);
    Descriptor in(::open(from.hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (in.fd < 0)
        return Refused(errno == ENXIO ? Refusal::AccessDenied : RefusalFromErrno(errno), source);
    struct stat sourceInfo {};
    if (::fstat(in.fd, &sourceInfo) != 0)
        return Refused(RefusalFromErrno(errno), source);
    if (!S_ISREG(sourceInfo.st_mode) || ::fcntl(in.fd, F_SETFL, 0) != 0)
        return Refused(Refusal::AccessDenied, source);

    // The target: an existing file in any case of its letters is replaced under its own
    // name (through a symbolic link, the file it points to); a missing one is created
    // under the name as written.
    const posix::ResolvedName to = posix::ResolveDosName(target);
    if (to.refusal != Refusal::None && to.refusal != Refusal::FileNotFound)
        return Refused(to.refusal, target);
    std::string targetPath = to.hostPath;
    struct stat targetInfo {};
    bool targetExists = false;
    if (::stat(targetPath.c_str(), &targetInfo) == 0) {
        targetExists = true;
        if (!S_ISREG(targetInfo.st_mode))
            return Refused(Refusal::AccessDenied, target);
        if (targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino)
            return Refused(Refusal::Other, target);  // a file cannot be copied onto itself
        if (char* real = ::realpath(targetPath.c_str(), nullptr)) {
            targetPath = real;
            std::free(real);
        }
    } else if (errno != ENOENT) {
        return Refused(RefusalFromErrno(errno), target);
    }

    const std::string directory = DirectoryOf(targetPath);
    Temporary temporary = CreateTemporary(directory, LastComponentOf(targetPath));
    if (temporary.fd < 0)
        return Refused(RefusalFromErrno(temporary.err), target);
    Descriptor out(temporary.fd);
    // Any refusal from here to the rename removes the temporary file.
    const auto abandon = [&](Refusal refusal, const std::string& name) {
        ::close(out.Release());
        ::unlink(temporary.path.c_str());
        return Refused(refusal, name);
    };

    if (targetExists) {
        ::fchmod(out.fd, targetInfo.st_mode & 0777);
        // Root replacing someone else's file gives the copy back to that owner; for anyone
        // else this is refused, and the copy stays the copier's own, as a new file would.
        if (targetInfo.st_uid != ::geteuid() || targetInfo.st_gid != ::getegid())
            ::fchown(out.fd, targetInfo.st_uid, targetInfo.st_gid);
    }

    // The kernel copies the bytes itself where the file systems allow it; from wherever
    // that stops, or where it is not offered, the bytes go through a buffer.
    const CopyStep inKernel = CopyInKernel(in.fd, out.fd);
    if (inKernel.err != 0)
        return abandon(RefusalFromErrno(inKernel.err), inKernel.sourceFailed ? source : target);
    if (!inKernel.done) {
        std::vector<unsigned char> buffer(64 * 1024);
        for (;;) {
            const ssize_t got = ::read(in.fd, buffer.data(), buffer.size());
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return abandon(RefusalFromErrno(errno), source);
            }
            if (got == 0)
                break;
            if (!WriteAll(out.fd, buffer.data(), static_cast<std::size_t>(got)))
                return abandon(RefusalFromErrno(errno), target);
        }
    }
    if (::fsync(out.fd) != 0)
        return abandon(RefusalFromErrno(errno), target);
    if (::close(out.Release()) != 0) {
        const int err = errno;
        ::unlink(temporary.path.c_str());
        return Refused(RefusalFromErrno(err), target);
    }
    if (::rename(temporary.path.c_str(), targetPath.c_str()) != 0) {
        const int err = errno;
        ::unlink(temporary.path.c_str());
        return Refused(RefusalFromErrno(err), target);
    }
    const Refusal flushed = FlushDirectory(directory);
    if (flushed != Refusal::None)
        return Refused(flushed, target);
    return CopyOutcome{};
}

}  // namespace areaflag::platform
