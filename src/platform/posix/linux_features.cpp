// What Linux alone offers (see linux_features.h). Each feature stands once under
// `defined(__linux__)`, with what serves elsewhere beside it.
#include "platform/posix/linux_features.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/fs.h>
#include <linux/openat2.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#endif

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/posix/retry.h"

namespace areaflag::platform::posix {

int OpenInOneCallWithoutLinks(const std::string& path, int flags, mode_t mode) {
#if defined(__linux__) && defined(SYS_openat2)
    open_how how{};
    how.flags = static_cast<unsigned long long>(flags);
    // A mode goes with a file made by the call only (O_TMPFILE holds O_DIRECTORY's bit).
    const bool makes = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    // openat2 answers EINVAL to a nonzero mode that no creating flag goes with, where plain open
    // would ignore it, so the caller's mode is dropped here.
    how.mode = makes ? mode : 0;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const long fd = RetryOnInterrupt(
        [&] { return ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how); });
    // Both are folded into ENOSYS so that callers have one answer to test for before they walk the
    // path. An EPERM about the file itself, such as an immutable one opened to write, is folded
    // too, and the walk meets it again.
    if (fd < 0 && (errno == EPERM || errno == E2BIG))
        errno = ENOSYS;  // a seccomp filter's answer, or a kernel that knows other fields
    return static_cast<int>(fd);
#else
    (void)path;
    (void)flags;
    (void)mode;
    errno = ENOSYS;
    return -1;
#endif
}

int OpenUnnamedFile(int directoryFd, mode_t permissions) {
#if defined(__linux__) && defined(O_TMPFILE)
    // O_TMPFILE takes a directory, hence ".", and needs write access. O_EXCL is left out because
    // it would forbid the later link by which NameUnnamedFile gives the file its name.
    return RetryOnInterrupt(
        [&] { return ::openat(directoryFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, permissions); });
#else
    (void)directoryFd;
    (void)permissions;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

int NameUnnamedFile(int fd, int directoryFd, const std::string& name) {
#if defined(__linux__)
    // Through the process's own view of the descriptor, which needs /proc; without it,
    // the descriptor itself, which the kernel allows only where it trusts the caller.
    const std::string byDescriptor = "/proc/self/fd/" + std::to_string(fd);
    // The /proc entry is a symbolic link, so AT_SYMLINK_FOLLOW is what makes linkat name the open
    // file instead of the link.
    if (::linkat(AT_FDCWD, byDescriptor.c_str(), directoryFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    // Only ENOENT can mean that /proc is not there. Another errno, EEXIST for a taken name among
    // them, is the final answer.
    if (errno != ENOENT)
        return -1;
    return ::linkat(fd, "", directoryFd, name.c_str(), AT_EMPTY_PATH);
#else
    (void)fd;
    (void)directoryFd;
    (void)name;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

int RenameInOneStepNoReplace(int fromDirectory, const char* from, int toDirectory, const char* to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    return ::renameat2(fromDirectory, from, toDirectory, to, RENAME_NOREPLACE);
#else
    (void)fromDirectory;
    (void)from;
    (void)toDirectory;
    (void)to;
    errno = ENOSYS;
    return -1;
#endif
}

bool StatusWithoutTimes(int fd, struct stat& status) {
#if defined(__linux__) && defined(STATX_TYPE)
    // Left unset: the system fills in the whole answer, and the mask says what holds. The
    // length, the links and the owner come with the type at no cost; no time is asked for.
    struct statx typeAndInode;
    if (::statx(fd, "", AT_EMPTY_PATH,
                STATX_TYPE | STATX_INO | STATX_SIZE | STATX_NLINK | STATX_UID,
                &typeAndInode) == 0) {
        if ((typeAndInode.stx_mask & STATX_TYPE) == 0)
            return false;
        // A file system that keeps no inode number for it: the full status tells.
        if ((typeAndInode.stx_mask & STATX_INO) != 0) {
            // Zeroed first, so the times and the other fields not set below read as 0. Only the
            // type was asked for, so callers must not rely on the permission bits in st_mode.
            status = {};
            status.st_mode = typeAndInode.stx_mode;
            // A length the file system did not give becomes -1, which cannot be mistaken for an
            // empty file; an unknown link count below becomes 1.
            status.st_size = (typeAndInode.stx_mask & STATX_SIZE) != 0
                                 ? static_cast<off_t>(typeAndInode.stx_size)
                                 : -1;
            status.st_nlink = (typeAndInode.stx_mask & STATX_NLINK) != 0
                                  ? static_cast<nlink_t>(typeAndInode.stx_nlink)
                                  : 1;
            status.st_uid = typeAndInode.stx_uid;
            status.st_dev = makedev(typeAndInode.stx_dev_major, typeAndInode.stx_dev_minor);
            status.st_ino = typeAndInode.stx_ino;
            return true;
        }
    } else if (errno != ENOSYS && errno != EPERM) {
        return false;
    }
    // Without statx (an old kernel, a sandbox that refuses it) the full status serves.
#endif
    return ::fstat(fd, &status) == 0;
}

std::string HostPathOfDescriptor(int fd) {
#if defined(__linux__)
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string path(4096, '\0');
    const ssize_t length = ::readlink(link.c_str(), path.data(), path.size());
    // readlink cuts a long target without saying so, so a filled buffer counts as a failure. A
    // target without a leading slash, such as "pipe:[123]", is no host path.
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size() || path[0] != '/')
        return {};
    path.resize(static_cast<std::size_t>(length));
    return path;
#else
    (void)fd;
    return {};
#endif
}

int OpenOwnExecutable() {
#if defined(__linux__)
    return ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
#else
    errno = ENOSYS;
    return -1;
#endif
}

bool ProcessRunsProgram(std::uint64_t pid, const std::string& program) {
#if defined(__linux__)
    // RunLockHolder passes lock offsets, which may go up to 4294967295; one above pid_t's largest
    // value, such as 3000000000, names no process.
    if (pid == 0 || pid > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max()))
        return false;
    const std::string process = "/proc/" + std::to_string(pid);
    char target[4096];
    const ssize_t length = ::readlink((process + "/exe").c_str(), target, sizeof target);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof target) {
        std::string path(target, static_cast<std::size_t>(length));
        const std::string deleted = " (deleted)";
        // "/usr/bin/areaflag (deleted)" loses its last 10 characters and then compares as
        // "areaflag", so a run whose executable was replaced is still recognised.
        if (path.size() > deleted.size() &&
            path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
            path.resize(path.size() - deleted.size());
        return path.substr(path.rfind('/') + 1) == program;
    }
    // Only a refusal leads on to the name in comm; with ENOENT, for one, the process is gone or
    // has no executable.
    if (errno != EACCES && errno != EPERM)
        return false;
    const int fd = ::open((process + "/comm").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char name[32];
    const ssize_t got = RetryOnInterrupt([&] { return ::read(fd, name, sizeof name); });
    ::close(fd);
    // comm ends in a newline, so the comparison includes it. The kernel keeps at most 15
    // characters of a process's name, so a longer `program` cannot match this way.
    return got > 0 && std::string(name, static_cast<std::size_t>(got)) == program + "\n";
#else
    (void)pid;
    (void)program;
    return false;
#endif
}

int LeaseBreakSeconds() {
    constexpr int SystemDefault = 45;
#if defined(__linux__)
    const int fd = ::open("/proc/sys/fs/lease-break-time", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return SystemDefault;
    char text[24];
    // One byte is held back for the terminator that strtol needs.
    const ssize_t got = RetryOnInterrupt([&] { return ::read(fd, text, sizeof text - 1); });
    ::close(fd);
    if (got <= 0)
        return SystemDefault;
    text[got] = '\0';
    char* end = nullptr;
    // strtol reports an overflow through errno alone and leaves it untouched on success, so an old
    // value must be cleared first.
    errno = 0;
    const long seconds = std::strtol(text, &end, 10);
    // "45\n" gives 45, as the parse stops at the newline. Text without digits, a negative number
    // or one beyond int gives the default, while 0 is accepted.
    if (end == text || errno != 0 || seconds < 0 || seconds > INT_MAX)
        return SystemDefault;
    return static_cast<int>(seconds);
#else
    return SystemDefault;
#endif
}

ssize_t CopyInKernel(int from, int to, std::size_t count) {
#if defined(__linux__)
    // The null offsets make the call use and advance both descriptors' own positions, so repeated
    // calls carry on where the last stopped. It may copy fewer than `count` bytes.
    return ::copy_file_range(from, nullptr, to, nullptr, count, 0);
#else
    (void)from;
    (void)to;
    (void)count;
    errno = ENOSYS;
    return -1;
#endif
}

// Offset 0 with length 0 covers the file through to its end.
void StartWritingOut(int fd) {
#if defined(__linux__) && defined(SYNC_FILE_RANGE_WRITE)
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)fd;
#endif
}

pid_t StartChildSharingMemory(int (*child)(void*), void* stackTop, void* argument) {
#if defined(__linux__)
    // SIGCHLD lets the caller wait for the child as for a forked one. The stack must be separate
    // from the caller's, since what the child writes lands in the caller's memory.
    return ::clone(child, stackTop, CLONE_VM | CLONE_VFORK | SIGCHLD, argument);
#else
    (void)child;
    (void)stackTop;
    (void)argument;
    errno = ENOSYS;
    return -1;
#endif
}

// The setting belongs to the calling process, so the child has to call this itself; processes it
// forks do not inherit it.
void KillWhenParentEnds() {
#if defined(__linux__)
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
}

ReasonKind ChangeLockOfDescriptor(int fd) {
#if defined(__linux__)
    int flags = 0;
    // A file system without these attributes fails the call, so None also covers "not known".
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
        return ReasonKind::None;
    // Tested first, so a file with both attributes is reported as Immutable, the stricter of the
    // two.
    if ((flags & FS_IMMUTABLE_FL) != 0)
        return ReasonKind::Immutable;
    if ((flags & FS_APPEND_FL) != 0)
        return ReasonKind::AppendOnly;
#else
    (void)fd;
#endif
    return ReasonKind::None;
}

}  // namespace areaflag::platform::posix
