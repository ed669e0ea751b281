#pragma once

// Real directories, files, mounts and users for the tests of the POSIX file layer.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/refusal.h"
#include "support/temp_dir.h"

namespace areaflag::testing {

using Bytes = std::vector<unsigned char>;

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

inline void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, Bytes(text.begin(), text.end()));
}

inline Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const std::string& path) {
    const Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Bytes that show a misplaced or shifted copy at once.
inline Bytes PatternBytes(std::size_t count, unsigned seed = 1) {
    Bytes bytes(count);
    std::uint32_t state = seed * 2654435761u + 1;
    for (unsigned char& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<unsigned char>(state >> 24);
    }
    return bytes;
}

// The names in a directory, sorted.
inline std::vector<std::string> NamesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline mode_t PermissionsOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// Sets an environment variable for the length of a test and puts back what was there.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str()))
            old_ = old;
        ::setenv(name_.c_str(), value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

// A mount on a mount point of its own, taken down again when the test ends (also after
// a failed assertion). `error` is empty when the mount is in place, else why not.
class ScopedMount {
  public:
    // A tmpfs of `size` (as tmpfs takes it, e.g. "64k").
    static std::unique_ptr<ScopedMount> Tmpfs(const std::string& size) {
        auto mount = std::unique_ptr<ScopedMount>(new ScopedMount());
        const std::string options = "size=" + size + ",mode=0755";
        if (::mount("tmpfs", mount->point_.path().c_str(), "tmpfs", 0, options.c_str()) != 0)
            mount->error_ = std::string("tmpfs mount refused: ") + std::strerror(errno);
        else
            mount->mounted_ = true;
        return mount;
    }

    // `source` bound read-only.
    static std::unique_ptr<ScopedMount> ReadOnlyBind(const std::string& source) {
        auto mount = std::unique_ptr<ScopedMount>(new ScopedMount());
        const char* point = mount->point_.path().c_str();
        if (::mount(source.c_str(), point, nullptr, MS_BIND, nullptr) != 0) {
            mount->error_ = std::string("bind mount refused: ") + std::strerror(errno);
            return mount;
        }
        mount->mounted_ = true;
        if (::mount(nullptr, point, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            mount->error_ = std::string("read-only remount refused: ") + std::strerror(errno);
        return mount;
    }

    ~ScopedMount() {
        if (mounted_)
            ::umount2(point_.path().c_str(), MNT_DETACH);
    }
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;

    const std::string& error() const { return error_; }
    const std::string& path() const { return point_.path(); }
    std::string operator/(const std::string& relative) const { return point_ / relative; }

  private:
    ScopedMount() = default;
    TempDir point_;
    bool mounted_ = false;
    std::string error_;
};

#define AREAFLAG_SKIP_UNLESS_MOUNTED(mount)                                                   \
    do {                                                                                      \
        if (!(mount)->error().empty())                                                        \
            GTEST_SKIP() << (mount)->error() << " (needs root in a mount-capable container)"; \
    } while (0)

constexpr uid_t kNobody = 65534;

// Runs `body` in a child process as user and group nobody and returns what it returns
// (a small number, such as a Refusal). nullopt: the child could not drop to nobody.
inline std::optional<int> RunAsNobody(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(255);
        ::_exit(body() & 0x7F);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return std::nullopt;
    return WEXITSTATUS(status);
}

inline bool CanDropToNobody() {
    return ::geteuid() == 0;
}

// Runs `body` in a child process where openat2 answers EPERM, as container runtimes
// that do not know it answer; returns what `body` returns, or -1.
inline int WithoutOpenat2(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            ::_exit(126);
        ::_exit(body() & 0x7F);
    }
    int status = 0;
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) != 126 ? WEXITSTATUS(status) : -1;
}

}  // namespace areaflag::testing
