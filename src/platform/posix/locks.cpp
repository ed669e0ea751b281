// Byte-range locks on POSIX: locks of the open file description (F_OFD_*), which belong to
// the open file, not the process, so closing another descriptor of the file keeps them and
// the last close of this one gives them back. Where the kernel knows none (before 3.15),
// the record lock falls back to a classic fcntl lock, which the area's close gives back
// too; the run lock then is not taken.
#include "platform/locks.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <string>

#include "platform/posix/linux_features.h"
#include "platform/posix/refusal_from_errno.h"
#include "platform/posix/retry.h"

namespace areaflag::platform {

namespace {

constexpr std::uint64_t HolderIdRange = std::uint64_t{1} << 32;

struct flock Range(short type, std::uint64_t offset, std::uint64_t length) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(offset);
    range.l_len = static_cast<off_t>(length);
    return range;
}

int Fd(const File& file) {
    return static_cast<int>(file.native());
}

bool IsHeldElsewhere(int err) {
    return err == EAGAIN || err == EACCES;
}

// The process id of the holder of a lock that conflicts with a write lock of the range:
// the system tells it for a classic lock, not for one of an open file description.
std::int64_t HolderOf(int fd, std::uint64_t offset, std::uint64_t length) {
    struct flock probe = Range(F_WRLCK, offset, length);
    if (::fcntl(fd, posix::GetOpenFileLock, &probe) != 0 || probe.l_type == F_UNLCK ||
        probe.l_pid <= 0)
        return 0;
    return probe.l_pid;
}

// Whether process `pid` exists and runs areaflag.
bool RunsTheProgram(std::uint64_t pid) {
    return posix::ProcessRunsProgram(pid, RunLockProgram);
}

// The run that holds the run lock placed its process id as the offset of a second lock
// just above it. Anyone who may read the file can place such marks too, so the marks are
// looked at one by one (the system reports one lock of a range at a time, in no order:
// the range is split around each), and the first that names a running areaflag is the
// holder; 0 when none does within the first few.
std::int64_t RunLockHolder(int fd) {
    struct Span {
        std::uint64_t from;
        std::uint64_t to;
    };
    constexpr int MarksLooked = 16;
    Span spans[MarksLooked + 1] = {{0, HolderIdRange}};
    int pending = 1;
    for (int looked = 0; pending > 0 && looked < MarksLooked; ++looked) {
        const Span span = spans[--pending];
        struct flock probe = Range(F_WRLCK, RunLockOffset + 1 + span.from, span.to - span.from);
        if (::fcntl(fd, posix::GetOpenFileLock, &probe) != 0 || probe.l_type == F_UNLCK)
            continue;
        const std::uint64_t start =
            std::max(static_cast<std::uint64_t>(probe.l_start), RunLockOffset + 1 + span.from) -
            (RunLockOffset + 1);
        const std::uint64_t end =
            probe.l_len == 0 ? span.to
                             : std::min(span.to, static_cast<std::uint64_t>(probe.l_start) +
                                                     static_cast<std::uint64_t>(probe.l_len) -
                                                     (RunLockOffset + 1));
        if (start == static_cast<std::uint64_t>(probe.l_start) - (RunLockOffset + 1) &&
            RunsTheProgram(start))
            return static_cast<std::int64_t>(start);
        if (span.from < start)
            spans[pending++] = {span.from, start};
        if (end < span.to && pending < MarksLooked + 1)
            spans[pending++] = {end, span.to};
    }
    return 0;
}

// Who holds the run lock against a lock of `type`: nobody any more, another run (a lock
// of the run lock's byte alone), or a program whose lock reaches beyond it.
enum class RunLockHeld { Free, ByRun, ByProgram };

RunLockHeld WhoHoldsRunLock(int fd, short type) {
    struct flock probe = Range(type, RunLockOffset, 1);
    if (::fcntl(fd, posix::GetOpenFileLock, &probe) != 0)
        return RunLockHeld::ByRun;  // the system does not say: as before, a run's
    if (probe.l_type == F_UNLCK)
        return RunLockHeld::Free;
    if (static_cast<std::uint64_t>(probe.l_start) == RunLockOffset && probe.l_len == 1)
        return RunLockHeld::ByRun;
    return RunLockHeld::ByProgram;
}

// Takes the lock with `command`, trying again while someone else holds it, for up to
// `seconds` (see WaitLoop). Returns 0 or the errno of the last refusal; `stoppedBy` names the
// break key that ended the wait.
int TakeWaiting(int fd, int command, struct flock range, int seconds, const WaitWatch& watch,
                const char*& stoppedBy, std::uint64_t offset, std::uint64_t length) {
    WaitLoop wait(watch, seconds);
    for (;;) {
        struct flock attempt = range;
        if (::fcntl(fd, command, &attempt) == 0)
            return 0;
        const int err = errno;
        if (err == EINTR)
            continue;
        if (!IsHeldElsewhere(err)) {
            wait.GaveUp();
            return err;
        }
        if (!wait.TryAgain(HolderOf(fd, offset, length))) {
            stoppedBy = wait.StoppedBy();
            return err;
        }
    }
}

}  // namespace

LockOutcome TakeRunLock(const File& file, File& lockHandle, int seconds, const WaitWatch& watch) {
    LockOutcome outcome;
    const int fd = ::fcntl(Fd(file), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        outcome.refusal = posix::RefusalFromErrno(errno);
        return outcome;
    }
    File held(fd, file.access());
    // A handle that may not write can still lock for reading: it keeps out every run that
    // can write, which are the ones that change or back up the file.
    const short type = file.access() == Access::ReadOnly ? F_RDLCK : F_WRLCK;
    WaitLoop wait(watch, seconds);
    int givenBack = 0;  // times the lock was free again as soon as it was refused
    for (;;) {
        struct flock lock = Range(type, RunLockOffset, 1);
        if (::fcntl(fd, posix::SetOpenFileLock, &lock) == 0)
            break;
        const int err = errno;
        if (err == EINTR)
            continue;
        if (err == EINVAL)
            return outcome;  // no locks of an open file description here
        if (!IsHeldElsewhere(err)) {
            wait.GaveUp();
            outcome.refusal = posix::RefusalFromErrno(err);
            return outcome;
        }
        const RunLockHeld by = WhoHoldsRunLock(fd, type);
        if (by == RunLockHeld::Free && ++givenBack < 3)
            continue;  // given back since: try again at once
        if (by != RunLockHeld::ByProgram) {
            wait.GaveUp();
            outcome.refusal = Refusal::SharingViolation;
            outcome.holder = RunLockHolder(fd);
            return outcome;
        }
        if (!wait.TryAgain(HolderOf(fd, RunLockOffset, 1))) {
            outcome.refusal = Refusal::SharingViolation;
            outcome.otherProgram = true;
            outcome.stoppedBy = wait.StoppedBy();
            return outcome;
        }
    }
    struct flock mark =
        Range(F_RDLCK, RunLockOffset + 1 + static_cast<std::uint64_t>(::getpid()), 1);
    posix::RetryOnInterrupt([&] { return ::fcntl(fd, posix::SetOpenFileLock, &mark); });
    lockHandle = std::move(held);
    return outcome;
}

LockOutcome ProbeRunLock(const File& file) {
    LockOutcome outcome;
    struct flock probe = Range(F_WRLCK, RunLockOffset, 1);
    if (::fcntl(Fd(file), posix::GetOpenFileLock, &probe) != 0 || probe.l_type == F_UNLCK)
        return outcome;  // nobody holds it, or no locks of an open file description here
    outcome.refusal = Refusal::SharingViolation;
    if (WhoHoldsRunLock(Fd(file), F_WRLCK) != RunLockHeld::ByProgram)
        outcome.holder = RunLockHolder(Fd(file));
    else
        outcome.otherProgram = true;
    return outcome;
}

LockOutcome ShareWholeFile(const File& lockHandle, int seconds, const WaitWatch& watch) {
    LockOutcome outcome;
    if (!lockHandle.IsOpen())
        return outcome;
    const int err =
        TakeWaiting(Fd(lockHandle), posix::SetOpenFileLock, Range(F_RDLCK, 0, RunLockOffset),
                    seconds, watch, outcome.stoppedBy, 0, RunLockOffset);
    if (err == 0 || err == EINVAL)
        return outcome;
    outcome.refusal =
        IsHeldElsewhere(err) ? Refusal::SharingViolation : posix::RefusalFromErrno(err);
    if (IsHeldElsewhere(err))
        outcome.holder = HolderOf(Fd(lockHandle), 0, RunLockOffset);
    return outcome;
}

void UnshareWholeFile(const File& lockHandle) {
    if (!lockHandle.IsOpen())
        return;
    struct flock range = Range(F_UNLCK, 0, RunLockOffset);
    posix::RetryOnInterrupt(
        [&] { return ::fcntl(Fd(lockHandle), posix::SetOpenFileLock, &range); });
}

LockOutcome LockForWriting(const File& file, std::uint64_t offset, std::uint64_t length,
                           int seconds, const WaitWatch& watch) {
    LockOutcome outcome;
    // A write lock needs a handle that may write; one that may only read changes nothing,
    // and its first write is refused as it always was.
    if (file.access() == Access::ReadOnly)
        return outcome;
    const struct flock range = Range(F_WRLCK, offset, length);
    int err = TakeWaiting(Fd(file), posix::SetOpenFileLock, range, seconds, watch,
                          outcome.stoppedBy, offset, length);
    if (err == EINVAL)  // no locks of open files here
        err = TakeWaiting(Fd(file), F_SETLK, range, seconds, watch, outcome.stoppedBy, offset,
                          length);
    if (err == 0)
        return outcome;
    outcome.refusal =
        IsHeldElsewhere(err) ? Refusal::SharingViolation : posix::RefusalFromErrno(err);
    if (IsHeldElsewhere(err))
        outcome.holder = HolderOf(Fd(file), offset, length);
    return outcome;
}

}  // namespace areaflag::platform
