// What the runner may do, asked of the kernel for the effective user and groups, as the
// operations themselves would be judged; a read-only file system answers EROFS.
#include "platform/access_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/dos_names.h"
#include "platform/posix/host_paths.h"
#include "platform/posix/linux_features.h"
#include "platform/posix/refusal_from_errno.h"
#include "platform/posix/spawn_refusal.h"
#include "platform/posix/trusted_open.h"
#include "platform/posix/unique_fd.h"

namespace areaflag::platform {

namespace {

// What `number` means depends on the kind: the owner's user id for OthersFileInSticky, the bytes
// needed for NoRoom, otherwise 0.
AccessAnswer Refused(Refusal refusal, ReasonKind kind, const std::string& hostPath,
                     std::int64_t number = 0) {
    AccessAnswer answer;
    answer.refusal = refusal;
    answer.reason = {kind, {}, number};
    answer.hostPath = posix::AbsoluteHostPath(hostPath);
    return answer;
}

// The user's rights on a path, with a read-only file system told apart.
AccessAnswer AccessOf(const std::string& hostPath, int mode) {
    if (::faccessat(AT_FDCWD, hostPath.c_str(), mode, AT_EACCESS) == 0)
        return {};
    // Saved at once, since later calls may change errno. The choice below tests EROFS before the
    // mapped refusal, so a read-only file system keeps its own reason whatever refusal it maps to.
    const int err = errno;
    const Refusal refusal = posix::RefusalFromErrno(err);
    return Refused(refusal,
                   err == EROFS                       ? ReasonKind::ReadOnlyFileSystem
                   : refusal == Refusal::AccessDenied ? ReasonKind::NotWritable
                                                      : ReasonKind::None,
                   hostPath);
}

// The append-only and immutable attributes of a file, where the file system keeps them.
ReasonKind ChangeLockOf(const std::string& hostPath) {
    posix::UniqueFd fd(posix::OpenThroughTrustedLinks(hostPath, O_RDONLY | O_NONBLOCK | O_NOCTTY));
    return fd.IsOpen() ? posix::ChangeLockOfDescriptor(fd.Get()) : ReasonKind::None;
}

}  // namespace

AccessAnswer WriteAnswerOf(const std::string& name) {
    const posix::ResolvedName resolved = posix::ResolveDosName(name);
    // A missing file ends the check here, unlike in ReplaceAnswerOf, because writing in place
    // needs a file that exists.
    if (resolved.refusal != Refusal::None) {
        AccessAnswer answer;
        answer.refusal = resolved.refusal;
        answer.hostPath = posix::AbsoluteHostPath(resolved.hostPath);
        return answer;
    }
    // A file that may only grow at its end cannot be opened to be written in place.
    if (const ReasonKind lock = ChangeLockOf(resolved.hostPath); lock != ReasonKind::None)
        return Refused(Refusal::AccessDenied, lock, resolved.hostPath);
    return AccessOf(resolved.hostPath, W_OK);
}

AccessAnswer ReplaceAnswerOf(const std::string& name, std::int64_t bytes) {
    const posix::ResolvedName resolved = posix::ResolveDosName(name);
    if (resolved.refusal != Refusal::None && resolved.refusal != Refusal::FileNotFound) {
        AccessAnswer answer;
        answer.refusal = resolved.refusal;
        answer.hostPath = posix::AbsoluteHostPath(resolved.hostPath);
        return answer;
    }
    const std::string directory = posix::DirectoryOf(resolved.hostPath);
    if (AccessAnswer answer = AccessOf(directory, W_OK | X_OK); answer.refusal != Refusal::None)
        return answer;
    struct stat target {};
    if (resolved.refusal == Refusal::None && ::lstat(resolved.hostPath.c_str(), &target) == 0) {
        if (S_ISDIR(target.st_mode))
            return Refused(Refusal::AccessDenied, ReasonKind::Directory, resolved.hostPath);
        // The safe copy replaces a file or a link, nothing else that stands under a name.
        if (S_ISFIFO(target.st_mode) || S_ISCHR(target.st_mode) || S_ISBLK(target.st_mode) ||
            S_ISSOCK(target.st_mode)) {
            const ReasonKind kind = S_ISFIFO(target.st_mode)   ? ReasonKind::Fifo
                                    : S_ISSOCK(target.st_mode) ? ReasonKind::Socket
                                                               : ReasonKind::Device;
            return Refused(Refusal::AccessDenied, kind, resolved.hostPath);
        }
        if (S_ISREG(target.st_mode)) {
            if (const ReasonKind lock = ChangeLockOf(resolved.hostPath); lock != ReasonKind::None)
                return Refused(Refusal::AccessDenied, lock, resolved.hostPath);
        }
        struct stat folder {};
        const uid_t user = ::geteuid();
        if (::stat(directory.c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
            user != 0 && target.st_uid != user && folder.st_uid != user) {
            return Refused(Refusal::AccessDenied, ReasonKind::OthersFileInSticky, resolved.hostPath,
                           target.st_uid);
        }
    }
    struct statvfs room {};
    if (::statvfs(directory.c_str(), &room) == 0) {
        const auto free =
            static_cast<std::int64_t>(room.f_bavail) * static_cast<std::int64_t>(room.f_frsize);
        if (free < bytes)
            return Refused(Refusal::DiskFull, ReasonKind::NoRoom, directory, bytes);
    }
    return {};
}

InterpreterRun StartAnswerOf(const std::string& program) {
    InterpreterRun answer;
    struct stat info {};
    // stat follows links, so a link to an interpreter is judged by the file it reaches.
    if (::stat(program.c_str(), &info) != 0) {
        SpawnRefused refused = SpawnRefusal(program, errno);
        answer.refusal = refused.refusal;
        answer.reason = std::move(refused.reason);
        answer.hostPath = std::move(refused.hostPath);
        return answer;
    }
    answer.hostPath = posix::AbsoluteHostPath(program);
    // Only a regular file can be run; the system refuses anything else as access denied.
    if (!S_ISREG(info.st_mode)) {
        answer.refusal = Refusal::AccessDenied;
        // Device also stands for a FIFO or a socket here, since only directories are told apart.
        answer.reason.kind = S_ISDIR(info.st_mode) ? ReasonKind::Directory : ReasonKind::Device;
        return answer;
    }
    // Only the refusal is set here; the reason keeps its default, and the host path is already
    // filled in.
    if (::faccessat(AT_FDCWD, program.c_str(), X_OK, AT_EACCESS) != 0)
        answer.refusal = posix::RefusalFromErrno(errno);
    return answer;
}

}  // namespace areaflag::platform
