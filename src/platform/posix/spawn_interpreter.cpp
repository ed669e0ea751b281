// The command interpreter: started through posix_spawn and waited for, as system(3)
// would, but with the program's own argument vector and without a shell in between.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/break_keys.h"
#include "platform/posix/refusal_from_errno.h"
#include "platform/posix/retry.h"
#include "platform/posix/spawn_refusal.h"
#include "platform/process.h"

namespace areaflag::platform {

namespace {

// Ctrl+C and Ctrl+\ take their default action in the interpreter, unless the program's
// own caller had them ignored already; SIGPIPE and SIGXFSZ likewise. Ctrl+Z (SIGTSTP)
// stays ignored, as in the program: an interpreter stopped in the middle of the backup
// would leave the program waiting for it for ever. Returns 0 or the error of the
// attribute call that failed: an interpreter that would inherit ignored break keys is
// not started.
int ChildSignals(posix_spawnattr_t& attr) {
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ}) {
        if (!IgnoredBeforeStartUp(signal))
            sigaddset(&defaults, signal);
    }
    sigset_t noneBlocked;
    sigemptyset(&noneBlocked);
    if (const int err = posix_spawnattr_setsigdefault(&attr, &defaults))
        return err;
    if (const int err = posix_spawnattr_setsigmask(&attr, &noneBlocked))
        return err;
    return posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

// The program's environment with COPYCMD=/Y in place of any COPYCMD it has, so that an
// interpreter whose COPY would ask before it replaces a file never asks.
std::vector<std::string> InterpreterEnvironment() {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "COPYCMD=", 8) != 0)
            entries.emplace_back(*entry);
    }
    entries.emplace_back("COPYCMD=/Y");
    return entries;
}

}  // namespace

InterpreterRun RunInterpreter(const std::string& program, const std::string& command) {
    InterpreterRun run;
    std::string name = program;
    std::string slashC = "/C";
    std::string text = command;
    char* argv[4] = {name.data(), nullptr, nullptr, nullptr};
    if (!command.empty()) {
        argv[1] = slashC.data();
        argv[2] = text.data();
    }

    std::vector<std::string> environment = InterpreterEnvironment();
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) {
        run.refusal = Refusal::InsufficientMemory;
        return run;
    }
    if (const int err = ChildSignals(attr)) {
        posix_spawnattr_destroy(&attr);
        run.refusal = posix::RefusalFromErrno(err);
        return run;
    }
    // A caller that left SIGCHLD ignored would make the child's status vanish; the
    // status decides whether a backup counts, so it is taken back for the wait.
    struct sigaction childDefault {};
    childDefault.sa_handler = SIG_DFL;
    sigemptyset(&childDefault.sa_mask);
    struct sigaction childBefore {};
    ::sigaction(SIGCHLD, &childDefault, &childBefore);

    pid_t child = -1;
    // glibc reports a failed exec as the result of posix_spawn itself.
    const int err = ::posix_spawn(&child, name.c_str(), nullptr, &attr, argv, envp.data());
    posix_spawnattr_destroy(&attr);
    if (err != 0) {
        ::sigaction(SIGCHLD, &childBefore, nullptr);
        SpawnRefused refused = SpawnRefusal(program, err);
        run.refusal = refused.refusal;
        run.reason = std::move(refused.reason);
        run.hostPath = std::move(refused.hostPath);
        return run;
    }

    int status = 0;
    const pid_t waited = posix::RetryOnInterrupt([&] { return ::waitpid(child, &status, 0); });
    ::sigaction(SIGCHLD, &childBefore, nullptr);
    if (waited < 0) {
        // No status to be had: counted as a command that did not end well.
        run.exited = false;
    } else if (WIFEXITED(status)) {
        run.exited = true;
        run.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.signalNumber = WTERMSIG(status);
    }
    return run;
}

// The interpreters of a POSIX system (areaflag-cmd, a shell) see a "/" as part of a name.
bool InterpreterReadsSlashAsSwitch() {
    return false;
}

}  // namespace areaflag::platform
