// The POSIX platform functions under the console, in-process: command tail, environment,
// the interpreter's start and its refusals, the break keys and the start-up memory test.
// Whatever could disturb the test process runs in a forked child.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "console/console.h"
#include "console/start_up.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/terminal_session.h"

namespace areaflag::testing {
namespace {

// Runs `body` in a forked child and returns its exit status (-1 when it did not exit).
int InChild(const std::function<int()>& body) {
    // Flushing before the fork empties the stdio buffers, which the child would otherwise inherit
    // as copies and might print a second time.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    // `_exit` skips destructors, exit handlers and the rest of the test run, so the parent alone
    // reports results. A failed expectation inside the child would not reach the parent, which is
    // why the bodies return a code instead. Just the low eight bits arrive: 256 would read as 0.
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An exit status lies between 0 and 255, so -1 for a child ended by a signal cannot be
    // mistaken for one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ConsolePlatform, CommandTailJoinsTheArgumentsWithOneBlank) {
    struct Case {
        std::vector<std::string> args;
        const char* tail;
    };
    // The program name never shows in the tail. Blanks inside an argument are kept, and an empty
    // argument still gets its separator: "" and "x" join to " x".
    const Case cases[] = {
        {{"areaflag"}, ""},
        {{"areaflag", "run.cfg"}, "run.cfg"},
        {{"areaflag", "my", "run.cfg"}, "my run.cfg"},
        {{"areaflag", "  run.cfg "}, "  run.cfg "},
        {{"areaflag", "", "x"}, " x"},
    };
    for (const Case& c : cases) {
        // A copy, because argv needs writable characters and the case is const. `args` must not
        // grow once the pointers are taken, or they would dangle.
        std::vector<std::string> args = c.args;
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        // As in main, a null pointer closes the vector but is not counted, so the count passed
        // below comes from `args` and not from `argv`.
        argv.push_back(nullptr);
        EXPECT_EQ(platform::CommandTail(static_cast<int>(args.size()), argv.data()), c.tail);
    }
}

TEST(ConsolePlatform, EnvironmentIsLookedUpByItsExactName) {
    ::setenv("AREAFLAG_PROBE_VAR", "  value=with=equals", 1);
    ::setenv("Areaflag_Probe_Other", "other", 1);
    ::setenv("AREAFLAG_PROBE_EMPTY", "", 1);
    // A marker value: still finding it after the failed lookups below proves that a miss leaves
    // the caller's string alone.
    std::string value = "untouched";
    EXPECT_TRUE(platform::FindEnvironment("AREAFLAG_PROBE_VAR", value));
    EXPECT_EQ(value, "  value=with=equals");
    // A variable set to nothing counts as found and empties the string, which keeps it apart from
    // one that is not set.
    EXPECT_TRUE(platform::FindEnvironment("AREAFLAG_PROBE_EMPTY", value));
    EXPECT_EQ(value, "");
    value = "untouched";
    // This variable was set in mixed case, so asking for it in capitals must miss.
    EXPECT_FALSE(platform::FindEnvironment("AREAFLAG_PROBE_OTHER", value));
    EXPECT_FALSE(platform::FindEnvironment("AREAFLAG_PROBE", value));  // a prefix only
    EXPECT_FALSE(platform::FindEnvironment("AREAFLAG_PROBE_VA", value));
    EXPECT_EQ(value, "untouched");
    ::unsetenv("AREAFLAG_PROBE_VAR");
    ::unsetenv("Areaflag_Probe_Other");
    ::unsetenv("AREAFLAG_PROBE_EMPTY");
}

TEST(ConsolePlatform, InterpreterEndsWithItsStatusOrItsSignal) {
    TempDir dir;
    const std::string script = dir.File("interpreter");
    // The script branches on its second argument, so the command text given to RunInterpreter has
    // to arrive there as one piece.
    WriteFile(script,
              "#!/bin/sh\n"
              "case \"$2\" in\n"
              "  status) exit 42 ;;\n"
              "  signal) kill -TERM $$ ;;\n"
              "esac\n"
              "exit 0\n",
              true);
    platform::InterpreterRun run = platform::RunInterpreter(script, "status");
    EXPECT_EQ(run.refusal, platform::Refusal::None);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitStatus, 42);

    // The script kills itself. It did start, so this is no refusal; `exited` is false and the
    // signal number takes the place of the status.
    run = platform::RunInterpreter(script, "signal");
    EXPECT_EQ(run.refusal, platform::Refusal::None);
    EXPECT_FALSE(run.exited);
    EXPECT_EQ(run.signalNumber, SIGTERM);

    // An empty command matches neither branch and falls through to the final `exit 0`.
    run = platform::RunInterpreter(script, "");
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitStatus, 0);
}

TEST(ConsolePlatform, InterpreterStatusSurvivesAnIgnoredChildSignal) {
    // A caller may hand the program SIGCHLD ignored; the interpreter's status must still
    // be seen, or a failed backup would pass for a good one.
    TempDir dir;
    const std::string script = dir.File("fails");
    WriteFile(script, "#!/bin/sh\nexit 9\n", true);
    // The disposition of SIGCHLD belongs to the whole process, so it is changed in a child. While
    // it is ignored, the system discards the status of ended children and a plain wait fails with
    // ECHILD; the script's 9 must come through all the same.
    EXPECT_EQ(InChild([&] {
                  ::signal(SIGCHLD, SIG_IGN);
                  const platform::InterpreterRun run = platform::RunInterpreter(script, "x");
                  return run.exited ? run.exitStatus : 100;
              }),
              9);
}

TEST(ConsolePlatform, InterpreterHoldsTheBoardLockAndNoOtherDescriptor) {
    // The script answers 0 when it holds the first descriptor it is told of and not the
    // second, 1 when it lacks the first, 2 when it holds the second.
    TempDir dir;
    const std::string script = dir.File("descriptors");
    // The unquoted `$2` is split at its blank by `set`: "5 6" becomes `$1`=5 and `$2`=6. The
    // script then looks for both numbers among its own descriptors in /proc.
    WriteFile(script,
              "#!/bin/sh\n"
              "set -- $2\n"
              "[ -e /proc/$$/fd/$1 ] || exit 1\n"
              "[ -e /proc/$$/fd/$2 ] && exit 2\n"
              "exit 0\n",
              true);
    WriteFile(dir.File("data"), "x");
    platform::FileOpen lock = platform::OpenFile(dir.File("data"), platform::Access::ReadWrite);
    platform::FileOpen other = platform::OpenFile(dir.File("data"), platform::Access::ReadOnly);
    ASSERT_EQ(lock.refusal, platform::Refusal::None);
    ASSERT_EQ(other.refusal, platform::Refusal::None);
    // A descriptor keeps its number across fork and exec, so the numbers read here are the ones
    // the script has to look for.
    const int lockFd = static_cast<int>(lock.file.native());
    const std::string fds = std::to_string(lockFd) + " " + std::to_string(other.file.native());

    platform::InterpreterRun run = platform::RunInterpreter(script, fds, &lock.file);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitStatus, 0);
    // Only the interpreter's copy of it was kept open across the exec.
    EXPECT_NE(::fcntl(lockFd, F_GETFD) & FD_CLOEXEC, 0);
    // Without the file argument even the first descriptor must be closed in the script, which then
    // stops at its first check with 1.
    run = platform::RunInterpreter(script, fds);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitStatus, 1);
}

TEST(ConsolePlatform, InterpreterEndsWithTheProgramHoweverItEnds) {
    TempDir dir;
    const std::string marker = dir.File("started");
    const std::string script = dir.File("waits");
    // The process id is written under another name and then moved, so the marker is complete as
    // soon as it can be seen. `exec` keeps that id for the sleep, so the id read below still names
    // the interpreter.
    WriteFile(script,
              "#!/bin/sh\necho $$ > '" + marker + ".new'\nmv '" + marker + ".new' '" + marker +
                  "'\nexec sleep 60\n",
              true);
    // SIGKILL cannot be caught, so in the second round the interpreter's end cannot depend on any
    // clean-up run by the program.
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        ::unlink(marker.c_str());
        // InChild does not serve here: it waits for the child, while this test has to signal the
        // program in the middle of its run.
        std::fflush(nullptr);
        const pid_t program = ::fork();
        ASSERT_GE(program, 0);
        if (program == 0) {
            const platform::InterpreterRun run = platform::RunInterpreter(script, "");
            ::_exit(run.refusal == Refusal::None ? 0 : 1);
        }
        std::optional<std::string> started;
        // Polls for the marker up to 2,000 times at 5 ms, about ten seconds, before giving up.
        for (int i = 0; i < 2000 && !(started = ReadWholeFile(marker)).has_value(); ++i)
            ::usleep(5000);
        ASSERT_TRUE(started.has_value()) << "the interpreter never started";
        const pid_t interpreter = static_cast<pid_t>(std::stol(*started));
        ::kill(program, signal);
        int status = 0;
        ::waitpid(program, &status, 0);
        // The program must die of the signal itself; a normal exit in answer to it would fail
        // here.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
        // Gone, or a zombie that its new parent has yet to reap.
        bool ended = false;
        // The interpreter may end a little after the program, so it is given 400 tries of 5 ms,
        // about two seconds.
        for (int i = 0; i < 400 && !ended; ++i) {
            std::ifstream stat("/proc/" + std::to_string(interpreter) + "/stat");
            std::string line;
            std::getline(stat, line);
            // The line reads like "123 (sleep) Z 1". The name in parentheses may itself hold
            // blanks or parentheses, so the state is looked for after the last closing one.
            const std::size_t close = line.rfind(')');
            // A stat file that cannot be opened or read means that the process is gone; "Z" after
            // the name marks the zombie.
            ended = !stat || (close != std::string::npos && line.compare(close, 3, ") Z") == 0);
            if (!ended)
                ::usleep(5000);
        }
        EXPECT_TRUE(ended) << "the interpreter outlived the program";
        if (!ended)
            ::kill(interpreter, SIGKILL);
    }
}

TEST(ConsolePlatform, InterpreterThatCannotStartIsRefusedByKind) {
    TempDir dir;
    // Written without the executable flag that the scripts of the other tests ask for, so starting
    // it is denied although it exists.
    WriteFile(dir.File("plain"), "not a program\n");
    struct Case {
        std::string program;
        platform::Refusal refusal;
    };
    // A missing last part is a missing file; a missing directory, or a plain file used as one, is
    // a missing path. A directory itself exists but cannot be run.
    const Case cases[] = {
        {dir.File("missing"), platform::Refusal::FileNotFound},
        {dir.File("no-dir/missing"), platform::Refusal::PathNotFound},
        {dir.File("plain/below"), platform::Refusal::PathNotFound},
        {dir.File("plain"), platform::Refusal::AccessDenied},
        {dir.path(), platform::Refusal::AccessDenied},
    };
    for (const Case& c : cases) {
        const platform::InterpreterRun run = platform::RunInterpreter(c.program, "COPY a b");
        EXPECT_EQ(run.refusal, c.refusal) << c.program;
    }
}

TEST(ConsolePlatform, BreakKeysAreIgnoredAndPutBack) {
    const int status = InChild([] {
        struct sigaction own {};
        // A handler distinct from SIG_DFL and SIG_IGN shows whether the old one really comes back.
        // SIGQUIT covers the case where the default was in place.
        own.sa_handler = [](int) {};
        sigemptyset(&own.sa_mask);
        ::sigaction(SIGINT, &own, nullptr);
        ::signal(SIGQUIT, SIG_DFL);
        platform::IgnoreBreakKeys();
        platform::IgnoreBreakKeys();  // twice: what was there before must not be lost
        // The failure code names the signal: SIGINT is 2, so a SIGINT that is not ignored ends the
        // child with 12.
        for (const int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGPIPE, SIGXFSZ}) {
            struct sigaction now {};
            ::sigaction(sig, nullptr, &now);
            if (now.sa_handler != SIG_IGN)
                return 10 + sig;
        }
        ::raise(SIGINT);  // ignored: the child lives on
        ::raise(SIGPIPE);
        ::raise(SIGXFSZ);
        // One restore has to undo both calls above. Had the second call saved SIG_IGN as the
        // earlier state, the two checks below would fail.
        platform::RestoreBreakKeys();
        struct sigaction now {};
        ::sigaction(SIGINT, nullptr, &now);
        if (now.sa_handler != own.sa_handler)
            return 2;
        ::sigaction(SIGQUIT, nullptr, &now);
        if (now.sa_handler != SIG_DFL)
            return 3;
        return 0;
    });
    EXPECT_EQ(status, 0);
}

TEST(ConsolePlatform, WritesFailInsteadOfSignallingOnceAsked) {
    TempDir dir;
    const std::string file = dir.File("limited");
    const int status = InChild([&] {
        ::signal(SIGPIPE, SIG_DFL);
        ::signal(SIGXFSZ, SIG_DFL);
        // Both signals were put to their defaults first, so an ignored state inherited from the
        // test's caller cannot make this pass.
        platform::LetWritesFailInsteadOfSignalling();
        for (const int sig : {SIGPIPE, SIGXFSZ}) {
            struct sigaction now {};
            ::sigaction(sig, nullptr, &now);
            if (now.sa_handler != SIG_IGN)
                return 10 + sig;
        }
        // A pipe whose reader is gone: EPIPE, and the child lives on.
        int ends[2];
        if (::pipe(ends) != 0)
            return 2;
        ::close(ends[0]);
        // Under the default action SIGPIPE would end the child right here, and InChild would
        // return -1 instead of a code.
        if (::write(ends[1], "x", 1) != -1 || errno != EPIPE)
            return 3;
        // Past a file-size limit of 1,000 bytes: what fits is written, then EFBIG.
        const rlimit cap{1000, 1000};
        // The limit is set in the child because lowering the hard limit cannot be undone without
        // privileges.
        if (::setrlimit(RLIMIT_FSIZE, &cap) != 0)
            return 4;
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string block(1500, 'b');
        // Of 1,500 bytes the first 1,000 fit, giving a short write. The second write starts at the
        // limit, where nothing fits.
        if (::write(fd, block.data(), block.size()) != 1000)
            return 5;
        if (::write(fd, block.data(), block.size()) != -1 || errno != EFBIG)
            return 6;
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadWholeFile(file), std::string(1000, 'b'));
}

// The address space the child is using now, in bytes.
std::size_t AddressSpaceInUse() {
    // The first field of statm is the total mapped size, counted in pages: 5,000 pages of 4,096
    // bytes are 20,480,000 bytes.
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

#if defined(__SANITIZE_ADDRESS__)
// A constant and not a conditional block in the test, so the test's code is compiled in both
// builds.
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST(ConsolePlatform, StartUpSaysProgramTooBigWhenMemoryIsRefused) {
    // Without a cap the reserve must succeed; otherwise the refusal below would prove nothing
    // about the limit.
    EXPECT_TRUE(platform::ReserveRunMemory(RunMemoryBytes));
    if (kAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer maps its shadow memory and ends the process on a "
                        "refused allocation, so a capped address space cannot be shown here";
    }

    TempDir dir;
    const std::string out = dir.File("stdout");
    const int status = InChild([&] {
        // Standard output is pointed at a file so that the parent can read the message after the
        // child has ended.
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, STDOUT_FILENO);
        // Room for a little more than what is mapped now, not for the run's reserve.
        const rlim_t limit = AddressSpaceInUse() + 64 * 1024;
        const rlimit cap{limit, limit};
        if (::setrlimit(RLIMIT_AS, &cap) != 0)
            return 100;
        return StartUp().has_value() ? 102 : 0;  // 102: started although the memory was refused
    });
    EXPECT_EQ(status, 0);
    // The child leaves through `_exit`, which flushes no stdio buffers, so the message must have
    // been written out before StartUp returned.
    EXPECT_EQ(ReadWholeFile(out), "Program too big");
}

}  // namespace
}  // namespace areaflag::testing
