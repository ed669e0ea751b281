// Files on POSIX: opening through the DOS-name resolver, positioned reads and writes, and
// where an open file's next data begins (lseek's SEEK_DATA).
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

#include "platform/posix/dos_names.h"
#include "platform/posix/host_paths.h"
#include "platform/posix/learnt_name.h"
#include "platform/posix/linux_features.h"
#include "platform/posix/prepared_open.h"
#include "platform/posix/refusal_from_errno.h"
#include "platform/posix/retry.h"
#include "platform/posix/trusted_open.h"

namespace areaflag::platform {

namespace {

using posix::RefusalFromErrno;

int OpenFlags(Access access) {
    switch (access) {
        case Access::ReadWrite:
            return O_RDWR;
        case Access::WriteOnly:
            return O_WRONLY;
        case Access::ReadOnly:
            break;
    }
    return O_RDONLY;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// What a file of this mode is when it is no regular file.
ReasonKind NonFileKind(mode_t mode) {
    if (S_ISDIR(mode))
        return ReasonKind::Directory;
    if (S_ISFIFO(mode))
        return ReasonKind::Fifo;
    if (S_ISSOCK(mode))
        return ReasonKind::Socket;
    return ReasonKind::Device;
}

// What an open descriptor is: whether a regular file, and which file. Its times are not
// asked for: where they are read, every record write of the area loop costs more
// (StatusWithoutTimes).
struct DescriptorKind {
    bool regular = false;
    mode_t mode = 0;
    FileIdentity identity;
    std::int64_t length = -1;
    std::uint64_t links = 1;
    std::uint64_t owner = 0;
};

DescriptorKind KindOfDescriptor(int fd) {
    DescriptorKind kind;
    struct stat info {};
    if (!posix::StatusWithoutTimes(fd, info))
        return kind;
    kind.regular = S_ISREG(info.st_mode);
    kind.mode = info.st_mode;
    kind.identity = FileIdentity{true, static_cast<std::uint64_t>(info.st_dev),
                                 static_cast<std::uint64_t>(info.st_ino)};
    kind.length = static_cast<std::int64_t>(info.st_size);
    kind.links = static_cast<std::uint64_t>(info.st_nlink);
    kind.owner = info.st_uid;
    return kind;
}

// The owner and group of the directory that holds `hostPath`.
bool OwnerOfDirectory(const std::string& hostPath, struct stat& directory) {
    return ::stat(posix::DirectoryOf(hostPath).c_str(), &directory) == 0;
}

// In a run as root, a file that has more links than its name and belongs to another user
// than its directory's owner may have been linked there by that owner from a file they
// could not read: such a file is refused as a link of someone else's is. A file of the
// directory's owner, or of a run that is not root, is the system's business
// (fs.protected_hardlinks).
bool IsForeignHardLink(const DescriptorKind& kind, const std::string& hostPath) {
    if (kind.links <= 1 || ::geteuid() != 0)
        return false;
    struct stat directory {};
    return !OwnerOfDirectory(hostPath, directory) || directory.st_uid != kind.owner;
}

struct HostOpen {
    int fd = -1;
    int err = 0;
    RefusalReason reason;
    bool foreignHardLink = false;
    FileIdentity identity;
    std::int64_t length = -1;
    const char* stoppedBy = nullptr;  // the break key that stopped a wait for a lease,
    std::string leasedPath;           // ... on the file at this host path
};

// Another program holds a lease on the file (a file server's delegation or oplock). Each
// open without blocking asks the holder to give it up (the system signals it once) and is
// refused at once while it has not, so the opens are tried again through a wait loop,
// which shows the wait and lets a break key stop it. Once the lease-break time is over the
// system takes the lease away itself: a last, blocking open waits for that. Only a regular
// file is waited for so, which cannot hold the open as a FIFO would. Returns 0 with the
// file open, else the errno of the last open (EWOULDBLOCK when a break key stopped it).
int OpenUnderLease(FileName& name, const std::string& hostPath, int flags, const WaitWatch& watch,
                   HostOpen& opened) {
    const int seconds = posix::LeaseBreakSeconds();
    const WaitWatch leaseWatch{watch.observer, {WaitFor::Lease, watch.subject.area, seconds}};
    // The loop tells the observer of the end as it goes, which may set errno.
    WaitLoop wait(leaseWatch, seconds);
    while (wait.TryAgain()) {
        opened.fd = posix::OpenPreparedPath(name, hostPath, flags | O_NONBLOCK, opened.reason);
        if (opened.fd >= 0)
            return 0;
        if (errno != EWOULDBLOCK) {
            wait.GaveUp();
            return errno;
        }
    }
    opened.stoppedBy = wait.StoppedBy();
    if (opened.stoppedBy != nullptr) {
        opened.leasedPath = hostPath;
        return EWOULDBLOCK;
    }
    opened.fd = posix::OpenPreparedPath(name, hostPath, flags, opened.reason);
    if (opened.fd < 0)
        return errno;
    wait.CameFree();
    return 0;
}

// Opens without blocking on a FIFO or a device and without taking a controlling
// terminal; only a regular file is kept. O_NONBLOCK stays set on it: for a regular file
// it changes no read or write, and clearing it would cost one more call on every open.
HostOpen OpenRegular(FileName& name, const std::string& hostPath, Access access,
                     const WaitWatch& watch) {
    HostOpen opened;
    const int flags = OpenFlags(access) | O_NOCTTY;
    opened.fd = posix::OpenPreparedPath(name, hostPath, flags | O_NONBLOCK, opened.reason);
    int err = opened.fd < 0 ? errno : 0;
    if (err == EWOULDBLOCK && IsRegularFile(hostPath))
        err = OpenUnderLease(name, hostPath, flags, watch, opened);
    if (opened.fd < 0) {
        opened.err = err;
        // A FIFO without a reader or a socket answers ENXIO: it is there, but no file. The
        // open followed no link it would not trust, so what lies under the name is what it
        // reached.
        struct stat info {};
        if (opened.err == ENXIO && ::stat(hostPath.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            opened.err = EISDIR;
            opened.reason = {NonFileKind(info.st_mode), {}, 0};
        }
        return opened;
    }
    const DescriptorKind kind = KindOfDescriptor(opened.fd);
    if (!kind.regular) {
        ::close(opened.fd);
        opened.fd = -1;
        opened.err = EISDIR;  // sorted as AccessDenied, like a directory
        opened.reason = {NonFileKind(kind.mode), {}, 0};
        return opened;
    }
    if (IsForeignHardLink(kind, hostPath)) {
        ::close(opened.fd);
        opened.fd = -1;
        opened.foreignHardLink = true;
        return opened;
    }
    opened.identity = kind.identity;
    opened.length = kind.length;
    return opened;
}

bool IsMissing(int err) {
    return err == ENOENT || err == ENOTDIR;
}

}  // namespace

// A prepared name on POSIX: its exact host path found once, the rest learnt as it opens.
FileName::FileName(std::string text) : text_(std::move(text)), learnt_(new Learnt) {
    posix::ResolvedName literal = posix::LiteralHostPath(text_);
    learnt_->refusal = literal.refusal;
    learnt_->literalPath = std::move(literal.hostPath);
}

void FileName::DeleteLearnt::operator()(Learnt* learnt) const {
    delete learnt;
}

FileOpen OpenExistingFile(FileName& name, Access access, const WaitWatch& watch) {
    FileOpen result;
    if (name.learnt().refusal != Refusal::None) {
        posix::ExplainUnresolved(name.text(), posix::ResolvedName{name.learnt().refusal, {}, false},
                                 {}, result);
        return result;
    }
    // The name as written first: when it exists exactly, that is what the resolver finds.
    HostOpen opened = OpenRegular(name, name.learnt().literalPath, access, watch);
    if (opened.fd >= 0 && !name.learnt().foundPath.empty())
        name.learnt().foundPath.clear();  // the exact spelling is there (again), and wins
    if (opened.fd < 0 && IsMissing(opened.err) && !name.learnt().foundPath.empty()) {
        // No exact match now either: the file the lookup found last time, if it is still there.
        opened = OpenRegular(name, name.learnt().foundPath, access, watch);
    }
    if (opened.fd < 0 && IsMissing(opened.err)) {
        const posix::ResolvedName resolved = posix::ResolveDosName(name.text());
        if (resolved.refusal != Refusal::None) {
            posix::ExplainUnresolved(name.text(),
                                     posix::ResolvedName{Refusal::None, name.learnt().literalPath},
                                     resolved, result);
            return result;
        }
        opened = OpenRegular(name, resolved.hostPath, access, watch);
        if (opened.fd >= 0) {
            name.learnt().foundPath = resolved.hostPath;
        } else {
            result.hostPath = posix::AbsoluteHostPath(resolved.hostPath);
        }
    }
    if (opened.foreignHardLink) {
        result.refusal = Refusal::ForeignHardLink;
        result.hostPath = posix::AbsoluteHostPath(
            name.learnt().foundPath.empty() ? name.learnt().literalPath : name.learnt().foundPath);
        return result;
    }
    if (opened.stoppedBy != nullptr) {
        result.refusal = Refusal::SharingViolation;
        result.stoppedBy = opened.stoppedBy;
        result.hostPath = posix::AbsoluteHostPath(opened.leasedPath);
        return result;
    }
    if (opened.fd < 0) {
        result.refusal = RefusalFromErrno(opened.err);
        result.reason = std::move(opened.reason);
        if (result.hostPath.empty())
            result.hostPath = posix::AbsoluteHostPath(name.learnt().literalPath);
        return result;
    }
    result.file = File(opened.fd, access);
    result.identity = opened.identity;
    result.length = opened.length;
    return result;
}

std::string HostPathOf(const File& file) {
    if (!file.IsOpen())
        return {};
    return posix::HostPathOfDescriptor(static_cast<int>(file.native()));
}

std::string HostPathForName(const std::string& name) {
    const posix::ResolvedName resolved = posix::ResolveDosName(name);
    if (resolved.refusal == Refusal::None || resolved.refusal == Refusal::FileNotFound)
        return posix::AbsoluteHostPath(resolved.hostPath);
    return HostPathOf(MakeFileName(name));
}

std::string HostPathOf(const FileName& name) {
    if (name.learnt().refusal != Refusal::None)
        return {};
    return posix::AbsoluteHostPath(name.learnt().foundPath.empty() ? name.learnt().literalPath
                                                                   : name.learnt().foundPath);
}

Refusal CreateEmptyFile(const std::string& name) {
    const posix::ResolvedName resolved = posix::ResolveDosName(name);
    if (resolved.refusal == Refusal::None)
        return Refusal::None;  // it exists (in some case of its letters) already
    if (resolved.refusal != Refusal::FileNotFound)
        return resolved.refusal;
    const int fd = posix::OpenThroughTrustedLinks(resolved.hostPath,
                                                  O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, 0666);
    if (fd < 0)
        return errno == EEXIST ? Refusal::None : RefusalFromErrno(errno);
    // Made by root, the file goes to the owner and group of its directory, as a backup
    // goes to the data file's: the board's own programs must still be able to write it.
    // A file that cannot be given to them is not left behind as root's.
    struct stat directory {};
    if (::geteuid() == 0 && OwnerOfDirectory(resolved.hostPath, directory) &&
        ::fchown(fd, directory.st_uid, directory.st_gid) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(resolved.hostPath.c_str());
        return RefusalFromErrno(err);
    }
    ::close(fd);
    return Refusal::None;
}

void File::Close() {
    if (handle_ == NoHandle)
        return;
    ::close(static_cast<int>(handle_));  // a refused close is ignored: the descriptor is gone
    handle_ = NoHandle;
}

FileLength LengthOf(const File& file) {
    FileLength length;
    if (!file.IsOpen()) {
        length.refusal = Refusal::Other;
        return length;
    }
    struct stat info {};
    if (::fstat(static_cast<int>(file.native()), &info) != 0) {
        length.refusal = RefusalFromErrno(errno);
        return length;
    }
    length.bytes = static_cast<std::int64_t>(info.st_size);
    return length;
}

Refusal FlushToDisk(const File& file) {
    if (!file.IsOpen())
        return RefusalFromErrno(EBADF);
    const int fd = static_cast<int>(file.native());
    if (posix::RetryOnInterrupt([&] { return ::fdatasync(fd); }) == 0)
        return Refusal::None;
    // EINVAL: a file of a kind, or on a file system, that has no flush of its own.
    return errno == EINVAL ? Refusal::None : RefusalFromErrno(errno);
}

namespace {

// Largest file offset the system can address, and the largest single transfer.
constexpr std::uint64_t MaxOffset = static_cast<std::uint64_t>(INT64_MAX);
constexpr std::size_t MaxChunk = static_cast<std::size_t>(SSIZE_MAX);

bool OffsetFits(std::uint64_t offset, std::size_t count) {
    return offset <= MaxOffset && count <= MaxOffset - offset;
}

}  // namespace

Transfer ReadAt(const File& file, std::uint64_t offset, unsigned char* into, std::size_t count) {
    Transfer transfer;
    if (!file.IsOpen()) {
        transfer.refusal = Refusal::Other;
        return transfer;
    }
    if (file.access() == Access::WriteOnly) {
        transfer.refusal = Refusal::AccessDenied;
        return transfer;
    }
    if (!OffsetFits(offset, count)) {
        transfer.refusal = Refusal::ReadWriteFault;
        return transfer;
    }
    const int fd = static_cast<int>(file.native());
    while (transfer.bytes < count) {
        const std::size_t chunk = std::min(count - transfer.bytes, MaxChunk);
        const ssize_t got = posix::RetryOnInterrupt([&] {
            return ::pread(fd, into + transfer.bytes, chunk,
                           static_cast<off_t>(offset + transfer.bytes));
        });
        if (got < 0) {
            transfer.refusal = RefusalFromErrno(errno);
            return transfer;
        }
        if (got == 0)
            break;  // the end of the file
        transfer.bytes += static_cast<std::size_t>(got);
    }
    return transfer;
}

Transfer WriteAt(const File& file, std::uint64_t offset, const unsigned char* from,
                 std::size_t count) {
    Transfer transfer;
    if (!file.IsOpen()) {
        transfer.refusal = Refusal::Other;
        return transfer;
    }
    if (file.access() == Access::ReadOnly) {
        transfer.refusal = Refusal::AccessDenied;
        return transfer;
    }
    if (!OffsetFits(offset, count)) {
        transfer.refusal = Refusal::DiskFull;
        return transfer;
    }
    const int fd = static_cast<int>(file.native());
    while (transfer.bytes < count) {
        const std::size_t chunk = std::min(count - transfer.bytes, MaxChunk);
        const ssize_t put = posix::RetryOnInterrupt([&] {
            return ::pwrite(fd, from + transfer.bytes, chunk,
                            static_cast<off_t>(offset + transfer.bytes));
        });
        if (put < 0) {
            transfer.refusal = RefusalFromErrno(errno);
            return transfer;
        }
        if (put == 0) {
            // No progress and no reason given: the medium takes no more.
            transfer.refusal = Refusal::DiskFull;
            return transfer;
        }
        transfer.bytes += static_cast<std::size_t>(put);
    }
    return transfer;
}

// The next data of a file, through lseek's SEEK_DATA.
std::uint64_t NextDataAt(const File& file, std::uint64_t offset) {
    if (!file.IsOpen() || offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
        return offset;
    const int fd = static_cast<int>(file.native());
    // Only the descriptor's own offset moves, which the positioned reads do not use.
    const off_t data = ::lseek(fd, static_cast<off_t>(offset), SEEK_DATA);
    if (data >= 0)
        return static_cast<std::uint64_t>(data) > offset ? static_cast<std::uint64_t>(data)
                                                         : offset;
    if (errno != ENXIO)
        return offset;  // no SEEK_DATA here: everything is data
    // ENXIO: no data from `offset` to the end (or `offset` is at or past the end).
    struct stat info {};
    if (::fstat(fd, &info) != 0 || static_cast<std::uint64_t>(info.st_size) < offset)
        return offset;
    return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace areaflag::platform
