#include "platform/posix/trusted_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>

#include "platform/posix/retry.h"
#include "platform/posix/unique_fd.h"

namespace areaflag::platform::posix {

namespace {

// As many links as the kernel follows on one path before it gives up (ELOOP).
constexpr int MaxLinks = 40;

}  // namespace

namespace {

// Puts the components of `path` (the parts between "/") in front of `pending`, in order.
void PutInFront(std::deque<std::string>& pending, const std::string& path) {
    std::deque<std::string> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        const std::size_t slash = path.find('/', at);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > at)
            parts.emplace_back(path, at, end - at);
        at = end + 1;
    }
    // A path that ends in "/" names a directory: its last step is "." in that directory.
    if (!path.empty() && path.back() == '/')
        parts.emplace_back(".");
    pending.insert(pending.begin(), parts.begin(), parts.end());
}

// Whether a descriptor opened without following a link is that link itself.
bool IsLink(int fd) {
    struct stat info {};
    return ::fstatat(fd, "", &info, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISLNK(info.st_mode);
}

int OpenDirectoryPath(const char* path) {
    return RetryOnInterrupt([&] { return ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC); });
}

// What a link that the walk met leads on to, when its owner may send the program there:
// its text, or an errno (EACCES for anyone else's link).
struct LinkText {
    int err = 0;
    std::string text;
    uid_t owner = 0;
};

LinkText ReadTrustedLink(int linkFd) {
    LinkText link;
    struct stat info {};
    if (::fstatat(linkFd, "", &info, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0) {
        link.err = errno;
        return link;
    }
    link.owner = info.st_uid;
    if (info.st_uid != ::geteuid() && info.st_uid != 0) {
        link.err = EACCES;
        return link;
    }
    std::string text(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlinkat(linkFd, "", text.data(), text.size());
    if (length < 0) {
        link.err = errno;
        return link;
    }
    if (static_cast<std::size_t>(length) == text.size()) {
        link.err = ENAMETOOLONG;  // it grew since: not the link that was looked at
        return link;
    }
    text.resize(static_cast<std::size_t>(length));
    link.text = std::move(text);
    return link;
}

}  // namespace

// The careful walk: each component is opened on its own from the directory before it,
// without following a link; a link is read, judged by its owner, and its text walked in
// its place. `walked` is the host path of the directory reached, for naming a link that
// is refused (in `reason`, when given).
int OpenByCarefulWalk(const std::string& path, int flags, mode_t mode, RefusalReason* reason) {
    std::deque<std::string> pending;
    PutInFront(pending, path);
    std::string walked = !path.empty() && path[0] == '/' ? "" : ".";
    UniqueFd directory(OpenDirectoryPath(!path.empty() && path[0] == '/' ? "/" : "."));
    if (!directory.IsOpen())
        return -1;
    if (pending.empty())
        pending.emplace_back(".");
    int links = 0;
    while (!pending.empty()) {
        const std::string component = std::move(pending.front());
        pending.pop_front();
        const bool last = pending.empty();
        int lastErr = 0;
        if (last) {
            const int fd = RetryOnInterrupt([&] {
                return ::openat(directory.Get(), component.c_str(), flags | O_NOFOLLOW, mode);
            });
            if (fd >= 0 && ((flags & O_PATH) == 0 || !IsLink(fd)))
                return fd;
            if (fd >= 0) {
                ::close(fd);  // O_PATH with O_NOFOLLOW opened the link itself
            } else if (errno != ELOOP && !(errno == ENOTDIR && (flags & O_DIRECTORY) != 0)) {
                return -1;
            }
            // A link at the last name (with O_DIRECTORY, a link is no directory either):
            // looked at below like any other.
            lastErr = fd >= 0 ? ELOOP : errno;
        }
        UniqueFd step(RetryOnInterrupt([&] {
            return ::openat(directory.Get(), component.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        }));
        if (!step.IsOpen())
            return -1;
        if (IsLink(step.Get())) {
            if (++links > MaxLinks) {
                errno = ELOOP;
                return -1;
            }
            const LinkText link = ReadTrustedLink(step.Get());
            if (link.err != 0) {
                if (link.err == EACCES && reason != nullptr)
                    *reason = {ReasonKind::ForeignLink, walked + "/" + component, link.owner};
                errno = link.err;
                return -1;
            }
            if (!link.text.empty() && link.text[0] == '/') {
                directory.Reset(OpenDirectoryPath("/"));
                if (!directory.IsOpen())
                    return -1;
                walked.clear();
            }
            PutInFront(pending, link.text);
            if (pending.empty())
                pending.emplace_back(".");
            continue;
        }
        if (last) {
            if (lastErr == ENOTDIR) {
                errno = ENOTDIR;  // no link: simply no directory
                return -1;
            }
            // No link any more: it was replaced while we looked. Open the name again.
            if (++links > MaxLinks) {
                errno = ELOOP;
                return -1;
            }
            pending.push_front(component);
            continue;
        }
        struct stat info {};
        if (::fstat(step.Get(), &info) != 0)
            return -1;
        if (!S_ISDIR(info.st_mode)) {
            errno = ENOTDIR;
            return -1;
        }
        directory = std::move(step);
        walked += "/" + component;
    }
    return -1;  // not reached: the last component always returns
}

int OpenThroughTrustedLinks(const std::string& path, int flags, mode_t mode,
                            RefusalReason* reason) {
    const int fd = OpenInOneCallWithoutLinks(path, flags | O_CLOEXEC, mode);
    if (fd >= 0 || (errno != ELOOP && errno != ENOSYS))
        return fd;
    return OpenByCarefulWalk(path, flags | O_CLOEXEC, mode, reason);
}

}  // namespace areaflag::platform::posix
