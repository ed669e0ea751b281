// Backup names on POSIX: found through the DOS-name resolver, changed with link, rename
// and unlink in the directory that holds them, opened as every directory of the program
// is (no one else's link followed), and that directory flushed afterwards.
#include "platform/backup_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/dos_names.h"
#include "platform/posix/host_paths.h"
#include "platform/posix/refusal_from_errno.h"
#include "platform/posix/trusted_open.h"
#include "platform/posix/unique_fd.h"

namespace areaflag::platform {

namespace {

using posix::RefusalFromErrno;

// A name found: its directory opened, and its last component in that directory.
struct FoundName {
    Refusal refusal = Refusal::None;
    bool exists = false;
    posix::UniqueFd directory;
    std::string leaf;
};

FoundName Find(const std::string& name) {
    FoundName found;
    const posix::ResolvedName resolved = posix::ResolveDosName(name);
    if (resolved.refusal != Refusal::None && resolved.refusal != Refusal::FileNotFound) {
        found.refusal = resolved.refusal;
        return found;
    }
    found.exists = resolved.refusal == Refusal::None;
    const int fd = posix::OpenThroughTrustedLinks(posix::DirectoryOf(resolved.hostPath),
                                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        found.refusal = RefusalFromErrno(errno);
        return found;
    }
    found.directory = posix::UniqueFd(fd);
    found.leaf = posix::LastComponentOf(resolved.hostPath);
    return found;
}

// A change of a name is on disk once its directory is; a file system that cannot flush a
// directory (EINVAL) has nothing to flush.
Refusal Flushed(int directory) {
    if (::fsync(directory) != 0 && errno != EINVAL && errno != EROFS)
        return RefusalFromErrno(errno);
    return Refusal::None;
}

// The errors of link(2) that say the file system has no hard links (vfat answers EPERM).
bool HasNoLinks(int err) {
    return err == EPERM || err == EXDEV || err == EOPNOTSUPP || err == ENOTSUP || err == EMLINK ||
           err == ENOSYS;
}

}  // namespace

bool NameExists(const std::string& name) {
    const posix::ResolvedName resolved = posix::ResolveDosName(name);
    struct stat info {};
    // A directory under the name is no file to keep: the copy refuses it as it stands.
    return resolved.refusal == Refusal::None && ::lstat(resolved.hostPath.c_str(), &info) == 0 &&
           !S_ISDIR(info.st_mode);
}

std::string NameAsFound(const std::string& name) {
    const posix::ResolvedName resolved = posix::ResolveDosName(name);
    const std::size_t separator = name.find_last_of("\\/");
    if (resolved.refusal != Refusal::None || separator == std::string::npos)
        return name;
    return name.substr(0, separator + 1) + posix::LastComponentOf(resolved.hostPath);
}

SecondName GiveSecondName(const std::string& from, const std::string& to) {
    SecondName outcome;
    const FoundName source = Find(from);
    const FoundName target = Find(to);
    if (source.refusal != Refusal::None || !source.exists) {
        outcome.refusal = source.exists ? source.refusal : Refusal::FileNotFound;
        return outcome;
    }
    if (target.refusal != Refusal::None) {
        outcome.refusal = target.refusal;
        return outcome;
    }
    if (::linkat(source.directory.Get(), source.leaf.c_str(), target.directory.Get(),
                 target.leaf.c_str(), 0) != 0) {
        if (!HasNoLinks(errno)) {
            outcome.refusal = RefusalFromErrno(errno);
            return outcome;
        }
        if (::renameat(source.directory.Get(), source.leaf.c_str(), target.directory.Get(),
                       target.leaf.c_str()) != 0) {
            outcome.refusal = RefusalFromErrno(errno);
            return outcome;
        }
        outcome.renamed = true;
    }
    outcome.refusal = Flushed(target.directory.Get());
    return outcome;
}

Refusal RenameOver(const std::string& from, const std::string& to, bool exactly) {
    const FoundName source = Find(from);
    FoundName target = Find(to);
    const std::size_t separator = to.find_last_of("\\/");
    if (exactly && separator != std::string::npos)
        target.leaf = to.substr(separator + 1);
    if (source.refusal != Refusal::None || !source.exists)
        return source.exists ? source.refusal : Refusal::FileNotFound;
    if (target.refusal != Refusal::None)
        return target.refusal;
    if (::renameat(source.directory.Get(), source.leaf.c_str(), target.directory.Get(),
                   target.leaf.c_str()) != 0)
        return RefusalFromErrno(errno);
    return Flushed(target.directory.Get());
}

Refusal RemoveName(const std::string& name) {
    const FoundName found = Find(name);
    if (found.refusal != Refusal::None || !found.exists)
        return found.refusal;
    if (::unlinkat(found.directory.Get(), found.leaf.c_str(), 0) != 0)
        return errno == ENOENT ? Refusal::None : RefusalFromErrno(errno);
    return Flushed(found.directory.Get());
}

}  // namespace areaflag::platform
