#pragma once

// Another user of the machine for whole runs: files and links that such a user makes in a
// directory they may write, made for real by a child process that has become that user,
// and what a file's owner and permission bits are afterwards.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

namespace areaflag::testing {

constexpr uid_t Nobody = 65534;
// A user who is neither root nor nobody (daemon on Debian); only the number matters.
constexpr uid_t ThirdUser = 1;

// Runs `make` in a child process that has become user and group `uid`; true when the
// child could become that user and `make` returned true.
inline bool AsUser(uid_t uid, const std::function<bool()>& make) {
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
            ::_exit(2);
        ::_exit(make() ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A symbolic link at `link` to `target`, made by user `owner` (root makes it directly).
inline bool LinkAs(uid_t owner, const std::string& target, const std::string& link) {
    const auto make = [&] { return ::symlink(target.c_str(), link.c_str()) == 0; };
    return owner == 0 ? make() : AsUser(owner, make);
}

// Writes a whole file with `permissions`, by plain calls (also in a child between fork and
// exit, where the test framework must not be used); true when every byte went out.
inline bool PutFile(const std::string& path, const std::string& bytes, mode_t permissions) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, permissions);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put <= 0)
            break;
        done += static_cast<std::size_t>(put);
    }
    const bool whole = done == bytes.size() && ::fchmod(fd, permissions) == 0;
    return ::close(fd) == 0 && whole;
}

struct FileFacts {
    bool exists = false;
    bool regular = false;  // a regular file itself, not a link to one
    uid_t owner = 0;
    mode_t permissions = 0;
};

// What the name itself is, without following a link there.
inline FileFacts FactsOf(const std::string& path) {
    struct stat info {};
    FileFacts facts;
    if (::lstat(path.c_str(), &info) != 0)
        return facts;
    facts.exists = true;
    facts.regular = S_ISREG(info.st_mode);
    facts.owner = info.st_uid;
    facts.permissions = info.st_mode & 07777;
    return facts;
}

inline mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace areaflag::testing
