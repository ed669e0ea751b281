// Backup names on POSIX: found through the DOS-name resolver, changed with link, rename
// and unlink in the directory that holds them, opened as every directory of the program
// is (no one else's link followed), and that directory flushed afterwards.
#include "platform/backup_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/posix/dos_names.h"
#include "platform/posix/host_paths.h"
#include "platform/posix/linux_features.h"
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
    std::string directoryPath;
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
    found.directoryPath = posix::DirectoryOf(resolved.hostPath);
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

// Renames without replacing anything under the new name; 0 or the error (EEXIST: taken).
// Where the file system or kernel does not offer that in one step, a second name and the
// removal of the first; where there are no second names either, a rename after looking
// that the name is free.
int RenameNoReplace(const FoundName& source, const FoundName& target) {
    if (posix::RenameInOneStepNoReplace(source.directory.Get(), source.leaf.c_str(),
                                        target.directory.Get(), target.leaf.c_str()) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::linkat(source.directory.Get(), source.leaf.c_str(), target.directory.Get(),
                 target.leaf.c_str(), 0) == 0) {
        return ::unlinkat(source.directory.Get(), source.leaf.c_str(), 0) == 0 ? 0 : errno;
    }
    if (!HasNoLinks(errno))
        return errno;
    struct stat info {};
    if (::fstatat(target.directory.Get(), target.leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(source.directory.Get(), source.leaf.c_str(), target.directory.Get(),
                      target.leaf.c_str()) == 0
               ? 0
               : errno;
}

Refusal RefusalOfFreeName(int err) {
    return err == EEXIST || err == ENOTEMPTY ? Refusal::NameTaken : RefusalFromErrno(err);
}

// The owner of the data file, or the user running where it cannot be looked at.
uid_t DataFileOwner(const std::string& dataFile) {
    const posix::ResolvedName resolved = posix::ResolveDosName(dataFile);
    struct stat info {};
    if (resolved.refusal == Refusal::None && ::stat(resolved.hostPath.c_str(), &info) == 0)
        return info.st_uid;
    return ::geteuid();
}

// What makes the file `info` describes no file of the board's, apart from where it stands:
// what it is, how many names it has (`secondNameOf`, when given, may share it), and whose.
RefusalReason ForeignFile(const struct stat& info, const struct stat* secondNameOf, uid_t owner) {
    RefusalReason reason;
    if (S_ISLNK(info.st_mode))
        reason.kind = ReasonKind::SymbolicLink;
    else if (S_ISDIR(info.st_mode))
        reason.kind = ReasonKind::Directory;
    else if (S_ISFIFO(info.st_mode))
        reason.kind = ReasonKind::Fifo;
    else if (S_ISSOCK(info.st_mode))
        reason.kind = ReasonKind::Socket;
    else if (!S_ISREG(info.st_mode))
        reason.kind = ReasonKind::Device;
    else if (info.st_nlink > 1 &&
             !(secondNameOf != nullptr && info.st_nlink == 2 &&
               secondNameOf->st_dev == info.st_dev && secondNameOf->st_ino == info.st_ino))
        reason = {ReasonKind::SharedFile, {}, static_cast<std::int64_t>(info.st_nlink)};
    else if (info.st_uid != owner && info.st_uid != ::geteuid())
        reason = {ReasonKind::OthersFile, {}, static_cast<std::int64_t>(info.st_uid)};
    return reason;
}

// The six letters or digits that the copy's temporary names end in.
bool IsTemporarySuffix(const std::string& suffix) {
    if (suffix.size() != 6)
        return false;
    for (const char c : suffix) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

bool SameLetters(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The last component of an existing `hostPath` as its directory stores it. A file system
// that ignores case (FAT, a CIFS share) finds "farea.001" for a file stored as FAREA.001, so
// the name the lookup took is not always the file's own: the directory's entries tell.
std::string StoredNameOf(const std::string& hostPath) {
    const std::string leaf = posix::LastComponentOf(hostPath);
    DIR* directory = ::opendir(posix::DirectoryOf(hostPath).c_str());
    if (directory == nullptr)
        return leaf;
    std::string stored;
    while (const struct dirent* entry = ::readdir(directory)) {
        const std::string entryName = entry->d_name;
        if (entryName == leaf) {
            stored = leaf;
            break;
        }
        if (posix::SameLetters(entryName, leaf) && (stored.empty() || entryName < stored))
            stored = entryName;
    }
    ::closedir(directory);
    return stored.empty() ? leaf : stored;
}

}  // namespace

NameTrust TrustOfName(const std::string& name, const std::string& dataFile,
                      const std::string& secondNameOf) {
    NameTrust trust;
    const posix::ResolvedName resolved = posix::ResolveDosName(name);
    if (resolved.refusal == Refusal::FileNotFound)
        return trust;
    trust.hostPath = resolved.hostPath;
    struct stat info {};
    if (resolved.refusal != Refusal::None || ::lstat(resolved.hostPath.c_str(), &info) != 0) {
        trust.refusal =
            resolved.refusal != Refusal::None ? resolved.refusal : RefusalFromErrno(errno);
        if (trust.refusal == Refusal::FileNotFound)
            trust.refusal = Refusal::None;
        return trust;
    }
    trust.exists = true;
    struct stat second {};
    bool secondKnown = false;
    if (!secondNameOf.empty()) {
        const posix::ResolvedName other = posix::ResolveDosName(secondNameOf);
        secondKnown =
            other.refusal == Refusal::None && ::lstat(other.hostPath.c_str(), &second) == 0;
    }
    trust.foreign = ForeignFile(info, secondKnown ? &second : nullptr, DataFileOwner(dataFile));
    if (trust.foreign.kind != ReasonKind::None)
        return trust;
    // A second name of the board's backup is proven by the file itself; any other file
    // could have been put there by anyone where anyone may put files and replace them.
    const bool isSecondName =
        secondKnown && second.st_dev == info.st_dev && second.st_ino == info.st_ino;
    const std::string directory = posix::DirectoryOf(resolved.hostPath);
    struct stat place {};
    if (!isSecondName && ::stat(directory.c_str(), &place) == 0 && (place.st_mode & S_IWOTH) != 0 &&
        (place.st_mode & S_ISVTX) == 0)
        trust.foreign = {ReasonKind::OpenDirectory, directory, 0};
    return trust;
}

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
    return name.substr(0, separator + 1) + StoredNameOf(resolved.hostPath);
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
            outcome.refusal = RefusalOfFreeName(errno);
            return outcome;
        }
        if (const int err = RenameNoReplace(source, target); err != 0) {
            outcome.refusal = RefusalOfFreeName(err);
            return outcome;
        }
        outcome.renamed = true;
    }
    outcome.refusal = Flushed(target.directory.Get());
    return outcome;
}

NameChange RenameToFreeName(const std::string& from, const std::string& to) {
    const FoundName source = Find(from);
    const FoundName target = Find(to);
    if (source.refusal != Refusal::None || !source.exists)
        return source.exists ? source.refusal : Refusal::FileNotFound;
    if (target.refusal != Refusal::None)
        return target.refusal;
    if (target.exists)
        return Refusal::NameTaken;
    if (const int err = RenameNoReplace(source, target); err != 0)
        return RefusalOfFreeName(err);
    return Flushed(target.directory.Get());
}

NameChange RenameOver(const std::string& from, const std::string& to, bool exactly) {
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

NameChange RemoveName(const std::string& name) {
    const FoundName found = Find(name);
    if (found.refusal != Refusal::None || !found.exists)
        return found.refusal;
    if (::unlinkat(found.directory.Get(), found.leaf.c_str(), 0) != 0)
        return errno == ENOENT ? Refusal::None : RefusalFromErrno(errno);
    return Flushed(found.directory.Get());
}

std::vector<LeftoverCopy> ClearLeftoverCopies(const std::string& backup,
                                              const std::string& dataFile) {
    std::vector<LeftoverCopy> leftovers;
    const FoundName found = Find(backup);
    if (found.refusal != Refusal::None)
        return leftovers;
    const int listing = ::openat(found.directory.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* const entries = listing < 0 ? nullptr : ::fdopendir(listing);
    if (entries == nullptr) {
        if (listing >= 0)
            ::close(listing);
        return leftovers;
    }
    // The copy names its temporary "." + the backup's name as it stands + "." + six
    // letters or digits; the backup's name in any case, as the run finds it in any case.
    const std::string& leaf = found.leaf;
    const uid_t owner = DataFileOwner(dataFile);
    bool removed = false;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (name.size() != leaf.size() + 8 || name[0] != '.' || name[leaf.size() + 1] != '.' ||
            !SameLetters(name.substr(1, leaf.size()), leaf) ||
            !IsTemporarySuffix(name.substr(leaf.size() + 2)))
            continue;
        struct stat info {};
        if (::fstatat(found.directory.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        LeftoverCopy leftover;
        leftover.hostPath = found.directoryPath + "/" + name;
        leftover.foreign = ForeignFile(info, nullptr, owner);
        if (leftover.foreign.kind == ReasonKind::None) {
            if (::unlinkat(found.directory.Get(), name.c_str(), 0) == 0) {
                removed = true;
                continue;
            }
            leftover.refusal = RefusalFromErrno(errno);
        }
        leftovers.push_back(std::move(leftover));
    }
    ::closedir(entries);
    if (removed)
        (void)Flushed(found.directory.Get());
    return leftovers;
}

}  // namespace areaflag::platform
