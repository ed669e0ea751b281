#pragma once

// For the tests that drop to user nobody: whether that user can reach the directory that
// holds what it is to run and read. A clone, a build tree or TMPDIR can lie under a
// directory that only its owner may enter (a home of mode 0700, a mktemp -d directory);
// such a test copies what it runs into a place of its own and skips when even that is
// out of reach.

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace areaflag::testing {

// Empty when user and group nobody (65534, no other groups) may enter `directory`;
// otherwise the reason, for the skip message. The kernel is asked, in a child process
// that drops to that user.
inline std::string WhyNobodyCannotEnter(const std::string& directory) {
    const pid_t child = ::fork();
    if (child < 0)
        return "fork failed";
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(::access(directory.c_str(), X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 2)
        return "cannot drop to user nobody";
    if (WEXITSTATUS(status) == 1) {
        return "user nobody cannot enter " + directory +
               ": a directory on the way lets only its owner in";
    }
    return {};
}

}  // namespace areaflag::testing
