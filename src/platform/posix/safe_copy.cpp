// The safe copy: the source into a temporary file beside the target's name, flushed, and
// renamed over that name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/posix/dos_names.h"
#include "platform/posix/file_rights.h"
#include "platform/posix/host_paths.h"
#include "platform/posix/linux_features.h"
#include "platform/posix/refusal_from_errno.h"
#include "platform/posix/retry.h"
#include "platform/posix/temporary_file.h"
#include "platform/posix/trusted_open.h"
#include "platform/posix/unique_fd.h"

namespace areaflag::platform {

namespace {

using posix::RefusalFromErrno;
using posix::RetryOnInterrupt;
using posix::UniqueFd;

CopyOutcome Refused(Refusal refusal, const std::string& name) {
    return CopyOutcome{refusal, name};
}

// What copying in the kernel achieved: the whole file, nothing (not offered here: the
// caller copies through a buffer from where the offsets stand), or a refusal.
struct CopyStep {
    bool done = false;
    int err = 0;
    bool sourceFailed = false;
};

// How much is copied before the disk is asked to start on it.
constexpr std::size_t WriteOutStep = std::size_t{8} << 20;

CopyStep CopyInKernel(int from, int to) {
    CopyStep step;
    for (;;) {
        const ssize_t copied =
            RetryOnInterrupt([&] { return posix::CopyInKernel(from, to, WriteOutStep); });
        if (copied > 0) {
            posix::StartWritingOut(to);
            continue;
        }
        if (copied == 0) {
            step.done = true;
            return step;
        }
        if (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP ||
            errno == EBADF || errno == ETXTBSY || errno == EPERM)
            return step;  // not offered for these files; the buffer copy goes on from here
        step.err = errno;
        step.sourceFailed = errno == EIO;
        return step;
    }
}

// The rest of the source from where its offset stands, through a buffer.
CopyStep CopyThroughBuffer(int from, int to) {
    CopyStep step;
    std::vector<unsigned char> buffer(64 * 1024);
    std::size_t sinceWriteOut = 0;
    for (;;) {
        const ssize_t got =
            RetryOnInterrupt([&] { return ::read(from, buffer.data(), buffer.size()); });
        if (got < 0) {
            step.err = errno;
            step.sourceFailed = true;
            return step;
        }
        if (got == 0) {
            step.done = true;
            return step;
        }
        const auto count = static_cast<std::size_t>(got);
        if (posix::WriteFully(to, buffer.data(), count) != count) {
            step.err = errno;
            return step;
        }
        sinceWriteOut += count;
        if (sinceWriteOut >= WriteOutStep) {
            posix::StartWritingOut(to);
            sinceWriteOut = 0;
        }
    }
}

// Who the new file belongs to and which permission bits it has.
struct NewFileRights {
    mode_t permissions = 0;  // given at its creation, less the umask, unless `exact`
    bool exact = false;      // these bits as they stand, whatever the umask
    bool giveOwner = false;  // root's copy: owner and group below
    uid_t owner = 0;
    gid_t group = 0;
};

// An existing regular target keeps its rights, as an existing file keeps them when it is
// rewritten: its permission bits as they are (no umask), and in a root run its owner and
// group, so that a restore leaves FAREA.DAT as the board had it. That holds only for a
// target that belongs to the runner, to root or (in a root run) to the source's owner: a
// file that someone else put under the name is never handed the copy, nor does it set
// its bits. Otherwise the new file has the source's bits less the umask, never wider than
// such a target's, and belongs to whoever makes the copy, but for root, who gives it the
// source's owner and group: a root run on a board that belongs to its operator leaves a
// backup that the operator can copy back.
NewFileRights RightsOfNewFile(const struct stat& source, const struct stat* target) {
    const uid_t runner = ::geteuid();
    NewFileRights rights;
    const bool trusted = target != nullptr && (target->st_uid == runner || target->st_uid == 0 ||
                                               (runner == 0 && target->st_uid == source.st_uid));
    if (trusted) {
        rights.permissions = target->st_mode & 0777;
        rights.exact = true;
        rights.giveOwner = runner == 0;
        rights.owner = target->st_uid;
        rights.group = target->st_gid;
        return rights;
    }
    rights.permissions = source.st_mode & 0777;
    if (target != nullptr)
        rights.permissions &= target->st_mode;
    rights.giveOwner = runner == 0;
    rights.owner = source.st_uid;
    rights.group = source.st_gid;
    return rights;
}

// Gives the new file its rights before it has a name. What the file system cannot keep
// per file (vfat keeps one owner and one set of bits for all) stays as it has it, and an
// owner refused for want of rights leaves the file its maker's, readable by the maker
// alone. Returns 0 or the errno.
int GiveRights(int fd, const NewFileRights& rights) {
    return posix::ChangeRights(fd, rights.giveOwner, rights.owner, rights.group, rights.exact,
                               rights.permissions)
        .err;
}

// Flushes the directory that holds the renamed file, so that the new name is on disk.
// A directory that cannot be opened for reading, or a file system that cannot flush
// directories (EINVAL), has nothing to flush.
Refusal FlushDirectory(int directoryFd) {
    const UniqueFd dir(RetryOnInterrupt(
        [&] { return ::openat(directoryFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (!dir.IsOpen())
        return Refusal::None;
    if (::fsync(dir.Get()) != 0 && errno != EINVAL && errno != EROFS)
        return RefusalFromErrno(errno);
    return Refusal::None;
}

}  // namespace

CopyOutcome CopyFileSafely(const std::string& source, const std::string& target) {
    // The source: an existing regular file, found as any name is.
    const posix::ResolvedName from = posix::ResolveDosName(source);
    if (from.refusal != Refusal::None)
        return Refused(from.refusal, source);
    const UniqueFd in(
        posix::OpenThroughTrustedLinks(from.hostPath, O_RDONLY | O_NOCTTY | O_NONBLOCK));
    if (!in.IsOpen())
        return Refused(errno == ENXIO ? Refusal::AccessDenied : RefusalFromErrno(errno), source);
    struct stat sourceInfo {};
    if (::fstat(in.Get(), &sourceInfo) != 0)
        return Refused(RefusalFromErrno(errno), source);
    if (!S_ISREG(sourceInfo.st_mode) || ::fcntl(in.Get(), F_SETFL, 0) != 0)
        return Refused(Refusal::AccessDenied, source);

    // The target: the name itself is replaced, whatever it is now (a regular file, a link,
    // or nothing yet); an existing name in any case of its letters keeps its spelling, a
    // missing one is created as written. The directory that holds it is opened once, and
    // everything after happens in it.
    const posix::ResolvedName to = posix::ResolveDosName(target);
    if (to.refusal != Refusal::None && to.refusal != Refusal::FileNotFound)
        return Refused(to.refusal, target);
    const std::string name = posix::LastComponentOf(to.hostPath);
    if (name.empty() || name == "." || name == "..")
        return Refused(Refusal::AccessDenied, target);  // a directory
    const std::string directoryPath = posix::DirectoryOf(to.hostPath);
    const UniqueFd directory(posix::OpenThroughTrustedLinks(directoryPath, O_PATH | O_DIRECTORY));
    if (!directory.IsOpen())
        return Refused(RefusalFromErrno(errno), target);

    struct stat targetInfo {};
    bool replacesRegularFile = false;
    if (::fstatat(directory.Get(), name.c_str(), &targetInfo, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISREG(targetInfo.st_mode)) {
            if (targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino)
                return Refused(Refusal::Other, target);  // a file cannot be copied onto itself
            replacesRegularFile = true;
        } else if (!S_ISLNK(targetInfo.st_mode)) {
            return Refused(Refusal::AccessDenied, target);  // a directory, a FIFO, a device
        }
    } else if (errno != ENOENT) {
        return Refused(RefusalFromErrno(errno), target);
    }
    const NewFileRights rights =
        RightsOfNewFile(sourceInfo, replacesRegularFile ? &targetInfo : nullptr);

    posix::TemporaryFile temporary;
    if (const int err = temporary.Create(directory.Get(), name, rights.permissions); err != 0)
        return Refused(RefusalFromErrno(err), target);
    if (const int err = GiveRights(temporary.Fd(), rights); err != 0)
        return Refused(RefusalFromErrno(err), target);

    // The kernel copies the bytes itself where the file systems allow it; from wherever
    // that stops, or where it is not offered, the bytes go through a buffer.
    CopyStep step = CopyInKernel(in.Get(), temporary.Fd());
    if (!step.done && step.err == 0)
        step = CopyThroughBuffer(in.Get(), temporary.Fd());
    if (step.err != 0)
        return Refused(RefusalFromErrno(step.err), step.sourceFailed ? source : target);
    if (::fsync(temporary.Fd()) != 0)
        return Refused(RefusalFromErrno(errno), target);
    if (const int err = temporary.Commit(name); err != 0)
        return Refused(RefusalFromErrno(err), target);
    const Refusal flushed = FlushDirectory(directory.Get());
    if (flushed != Refusal::None)
        return Refused(flushed, target);
    return CopyOutcome{};
}

Refusal ReplaceFileSafely(const std::string& name, const std::string& bytes) {
    const posix::ResolvedName to = posix::ResolveDosName(name);
    if (to.refusal != Refusal::None && to.refusal != Refusal::FileNotFound)
        return to.refusal;
    const std::string last = posix::LastComponentOf(to.hostPath);
    if (last.empty() || last == "." || last == "..")
        return Refusal::AccessDenied;
    const UniqueFd directory(
        posix::OpenThroughTrustedLinks(posix::DirectoryOf(to.hostPath), O_PATH | O_DIRECTORY));
    if (!directory.IsOpen())
        return RefusalFromErrno(errno);
    struct stat there {};
    if (::fstatat(directory.Get(), last.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(there.st_mode) && !S_ISLNK(there.st_mode))
        return Refusal::AccessDenied;  // a directory, a FIFO, a device
    posix::TemporaryFile temporary;
    if (const int err = temporary.Create(directory.Get(), last, 0644); err != 0)
        return RefusalFromErrno(err);
    const auto* from = reinterpret_cast<const unsigned char*>(bytes.data());
    if (posix::WriteFully(temporary.Fd(), from, bytes.size()) != bytes.size())
        return RefusalFromErrno(errno);
    if (::fsync(temporary.Fd()) != 0)
        return RefusalFromErrno(errno);
    if (const int err = temporary.Commit(last); err != 0)
        return RefusalFromErrno(err);
    return FlushDirectory(directory.Get());
}

}  // namespace areaflag::platform
