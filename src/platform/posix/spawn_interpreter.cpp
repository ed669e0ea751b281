// The command interpreter: started and waited for, as system(3) would, but with the
// program's own argument vector and without a shell in between, and tied to the run so
// that nothing it does outlives it. The child is made with clone(CLONE_VM | CLONE_VFORK),
// as posix_spawn makes its own, so that no copy of the program's memory is made or
// charged; unlike posix_spawn it can ask, before the exec, to be killed when the program
// ends, and keep the run lock's descriptor open across the exec.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/break_keys.h"
#include "platform/posix/linux_features.h"
#include "platform/posix/retry.h"
#include "platform/posix/spawn_refusal.h"
#include "platform/process.h"

namespace areaflag::platform {

namespace {

// What the child needs between the clone and the exec. It shares the program's memory
// until the exec, so it writes its failure here for the program to read.
struct ChildStart {
    const char* path = nullptr;
    char** argv = nullptr;
    char** envp = nullptr;
    pid_t parent = 0;
    int boardLockFd = -1;  // kept open across the exec; -1: none
    sigset_t defaults{};   // signals the interpreter gets at their default action
    volatile int error = 0;
};

// Ctrl+C and Ctrl+\ take their default action in the interpreter, unless the program's
// own caller had them ignored already; SIGPIPE and SIGXFSZ likewise. Ctrl+Z (SIGTSTP)
// stays ignored, as in the program: an interpreter stopped in the middle of the backup
// would leave the program waiting for it for ever.
sigset_t InterpreterDefaults() {
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ}) {
        if (!IgnoredBeforeStartUp(signal))
            sigaddset(&defaults, signal);
    }
    return defaults;
}

// The child's code is left out of the address sanitizer's build: its hook before `_exit`
// would look for the program's own stack and warn, into the terminal, that this one is not
// it.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define AREAFLAG_NO_ASAN __attribute__((no_sanitize("address")))
#endif
#endif
#if !defined(AREAFLAG_NO_ASAN) && defined(__SANITIZE_ADDRESS__)
#define AREAFLAG_NO_ASAN __attribute__((no_sanitize("address")))
#endif
#if !defined(AREAFLAG_NO_ASAN)
#define AREAFLAG_NO_ASAN
#endif
// Runs in the child, on a stack of its own, with every signal blocked. Only calls that are
// safe between a fork and an exec.
AREAFLAG_NO_ASAN int StartChild(void* argument) {
    ChildStart& start = *static_cast<ChildStart*>(argument);
    // A handler of the program must not run here, in the program's memory: every caught
    // signal goes back to its default, as the exec would do anyway, before any is let in.
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0)
            continue;
        const bool caught = (current.sa_flags & SA_SIGINFO) != 0 ||
                            (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN);
        if (!caught && !sigismember(&start.defaults, signal))
            continue;
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        ::sigaction(signal, &byDefault, nullptr);
    }
    // The interpreter is killed when the program ends, however it ends. A program that
    // ended before this took hold has left the child to another parent: it goes at once.
    posix::KillWhenParentEnds();
    if (::getppid() != start.parent)
        ::_exit(127);
    // The run lock's descriptor stays open in the interpreter and in whatever it starts,
    // so that the board stays locked while any of them lives; every other descriptor of
    // the program closes at the exec, as it always did.
    if (start.boardLockFd >= 0 && ::fcntl(start.boardLockFd, F_SETFD, 0) != 0) {
        start.error = errno;
        ::_exit(127);
    }
    sigset_t noneBlocked;
    sigemptyset(&noneBlocked);
    ::sigprocmask(SIG_SETMASK, &noneBlocked, nullptr);
    ::execve(start.path, start.argv, start.envp);
    start.error = errno;
    ::_exit(127);
}

// The child's stack: enough for the calls above, whatever the length of the command.
constexpr std::size_t ChildStackBytes = 64 * 1024;

// Starts `start.path` in a child and returns its process id, or -1 with `err` set: the
// error of the clone, or of the exec that failed in the child (that child is reaped).
pid_t StartInterpreter(ChildStart& start, int& err) {
    void* const stack = ::mmap(nullptr, ChildStackBytes, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) {
        err = errno;
        return -1;
    }
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    ::sigprocmask(SIG_SETMASK, &all, &before);
    start.parent = ::getpid();
    // The stack grows down from its top; the program sleeps until the child's exec or exit.
    pid_t child = posix::StartChildSharingMemory(
        StartChild, static_cast<char*>(stack) + ChildStackBytes, &start);
    err = child < 0 ? errno : start.error;
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    ::munmap(stack, ChildStackBytes);
    if (child > 0 && err != 0) {
        int status = 0;
        posix::RetryOnInterrupt([&] { return ::waitpid(child, &status, 0); });
        child = -1;
    }
    return child;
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

InterpreterRun RunInterpreter(const std::string& program, const std::string& command,
                              const File* boardLock) {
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

    ChildStart start;
    start.path = name.c_str();
    start.argv = argv;
    start.envp = envp.data();
    start.defaults = InterpreterDefaults();
    if (boardLock != nullptr && boardLock->IsOpen())
        start.boardLockFd = static_cast<int>(boardLock->native());

    // A caller that left SIGCHLD ignored would make the child's status vanish; the
    // status decides whether a backup counts, so it is taken back for the wait.
    struct sigaction childDefault {};
    childDefault.sa_handler = SIG_DFL;
    sigemptyset(&childDefault.sa_mask);
    struct sigaction childBefore {};
    ::sigaction(SIGCHLD, &childDefault, &childBefore);

    int err = 0;
    const pid_t child = StartInterpreter(start, err);
    if (child < 0) {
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
