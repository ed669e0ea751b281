#pragma once

// A read lease on a file, held by a process of another user as a file server's delegation
// or oplock is held: the child becomes the user, takes the lease and tells so, and when the
// system asks it to give the lease up (SIGIO, sent by an open that conflicts with it) tells
// that too. It then gives the lease up at once, or only when told to, so that a test can
// look at the run while it waits.
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace areaflag::testing {

class LeaseHolder {
  public:
    enum class GivingUp { WhenAsked, WhenTold };

    LeaseHolder() = default;
    LeaseHolder(const LeaseHolder&) = delete;
    LeaseHolder& operator=(const LeaseHolder&) = delete;
    ~LeaseHolder() {
        CloseFd(toHolder_);
        CloseFd(fromHolder_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Reap();
        }
    }

    // Starts the holder as user `user` on `path`; true once it holds the lease. False when
    // it could not become the user, open the file, or the file system grants no lease.
    bool Take(const std::string& path, uid_t user, GivingUp givingUp) {
        int toHolder[2];
        int fromHolder[2];
        if (::pipe2(toHolder, O_CLOEXEC) != 0)
            return false;
        if (::pipe2(fromHolder, O_CLOEXEC) != 0) {
            ::close(toHolder[0]);
            ::close(toHolder[1]);
            return false;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toHolder[1]);
            ::close(fromHolder[0]);
            Hold(path, user, givingUp, toHolder[0], fromHolder[1]);
        }
        ::close(toHolder[0]);
        ::close(fromHolder[1]);
        toHolder_ = toHolder[1];
        fromHolder_ = fromHolder[0];
        return pid_ > 0 && ReadByte() == 'r';
    }

    // Waits until the system has asked the holder to give the lease up; false when it was
    // not asked within the holder's own time (20 s).
    bool AskedToGiveUp() { return ReadByte() == 'b'; }

    // Tells a holder that gives up when told to do so now; true when it exited well (it
    // had been asked, and gave the lease up).
    bool GiveUp() {
        CloseFd(toHolder_);
        return Reap() == 0;
    }

  private:
    // The child's part; never returns.
    [[noreturn]] static void Hold(const std::string& path, uid_t user, GivingUp givingUp, int told,
                                  int tell) {
        sigset_t io;
        sigemptyset(&io);
        sigaddset(&io, SIGIO);
        ::sigprocmask(SIG_BLOCK, &io, nullptr);
        if (::setgid(user) != 0 || ::setuid(user) != 0)
            ::_exit(2);
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0 || ::fcntl(fd, F_SETLEASE, F_RDLCK) != 0)
            ::_exit(3);
        if (::write(tell, "r", 1) != 1)
            ::_exit(4);
        struct timespec wait = {20, 0};
        const bool asked = ::sigtimedwait(&io, nullptr, &wait) == SIGIO;
        if (!asked || ::write(tell, "b", 1) != 1)
            ::_exit(5);
        if (givingUp == GivingUp::WhenTold) {
            char byte = 0;
            while (::read(told, &byte, 1) < 0 && errno == EINTR) {
            }
        } else {
            struct timespec pause = {0, 50000000};
            ::nanosleep(&pause, nullptr);
        }
        ::_exit(::fcntl(fd, F_SETLEASE, F_UNLCK) == 0 ? 0 : 6);
    }

    char ReadByte() {
        char byte = 0;
        ssize_t got;
        while ((got = ::read(fromHolder_, &byte, 1)) < 0 && errno == EINTR) {
        }
        return got == 1 ? byte : '\0';
    }

    // The holder's exit status, -1 when it did not exit by itself.
    int Reap() {
        if (pid_ <= 0)
            return -1;
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static void CloseFd(int& fd) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    pid_t pid_ = -1;
    int toHolder_ = -1;
    int fromHolder_ = -1;
};

}  // namespace areaflag::testing
