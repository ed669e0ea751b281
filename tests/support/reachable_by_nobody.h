#pragma once

// For the tests that drop to user nobody: whether that user can reach the directory that
// holds what it is to run and read. A clone, a build tree or TMPDIR can lie under a
// directory that only its owner may enter (a home of mode 0700, a mktemp -d directory);
// such a test copies what it runs into a place of its own and skips when even that is
// out of reach.

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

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

// Copies of areaflag and areaflag-cmd that user nobody can run, in `directory` (which
// nobody must be able to enter). setpriv would still start a program from a build tree
// that nobody cannot enter, as it keeps root's capabilities until that exec, but areaflag
// could not start the interpreter from there. `error` is empty when both were copied.
struct ProgramsForNobody {
    std::string areaflag;
    std::string interpreter;
    std::string error;
};

inline ProgramsForNobody CopyProgramsForNobody(const std::string& directory) {
    ProgramsForNobody programs;
    const std::string bin = directory + "/bin";
    ::mkdir(bin.c_str(), 0755);
    programs.areaflag = bin + "/areaflag";
    programs.interpreter = bin + "/areaflag-cmd";
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{AREAFLAG_BIN, programs.areaflag},
          {AREAFLAG_CMD_BIN, programs.interpreter}}) {
        std::error_code error;
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing,
                                   error);
        if (error) {
            programs.error = "copying " + from + ": " + error.message();
            return programs;
        }
        ::chmod(to.c_str(), 0755);
    }
    return programs;
}

}  // namespace areaflag::testing
