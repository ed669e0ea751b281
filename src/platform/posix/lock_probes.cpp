// Lock tests on POSIX: F_OFD_GETLK reports a conflicting lock of another open file
// description or of another process, with its place, and the process id of a classic
// lock's holder; where the kernel has no locks of open files, F_GETLK does the same for
// other processes' locks.
#include "platform/lock_probes.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

#include "platform/posix/linux_features.h"
#include "platform/posix/refusal_from_errno.h"
#include "platform/posix/retry.h"

namespace areaflag::platform {

namespace {

struct Conflict {
    Refusal refusal = Refusal::None;
    bool held = false;
    std::uint64_t start = 0;  // the conflicting lock's place, its end saturated
    std::uint64_t end = 0;
    std::int64_t holder = 0;
};

Conflict TestLock(const File& file, std::uint64_t offset, std::uint64_t length, LockIntent intent) {
    Conflict conflict;
    const int fd = static_cast<int>(file.native());
    const auto probeWith = [&](int command, struct flock& probe) {
        probe = {};
        probe.l_type = intent == LockIntent::Writing ? F_WRLCK : F_RDLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = static_cast<off_t>(offset);
        probe.l_len = static_cast<off_t>(length);
        return posix::RetryOnInterrupt([&] { return ::fcntl(fd, command, &probe); });
    };
    struct flock probe {};
    int result = probeWith(posix::GetOpenFileLock, probe);
    if (result != 0 && errno == EINVAL)
        result = probeWith(F_GETLK, probe);
    if (result != 0) {
        conflict.refusal = posix::RefusalFromErrno(errno);
        return conflict;
    }
    if (probe.l_type == F_UNLCK)
        return conflict;
    conflict.held = true;
    conflict.start = static_cast<std::uint64_t>(probe.l_start);
    const auto length64 = static_cast<std::uint64_t>(probe.l_len);
    conflict.end =
        probe.l_len == 0 || length64 > std::numeric_limits<std::uint64_t>::max() - conflict.start
            ? std::numeric_limits<std::uint64_t>::max()
            : conflict.start + length64;
    // A lock of an open file description has no process: the system says -1.
    conflict.holder = probe.l_pid > 0 ? probe.l_pid : 0;
    return conflict;
}

}  // namespace

LockOutcome ProbeHeld(const File& file, std::uint64_t offset, std::uint64_t length,
                      LockIntent intent) {
    const Conflict conflict = TestLock(file, offset, length, intent);
    LockOutcome outcome;
    outcome.refusal = conflict.held ? Refusal::SharingViolation : conflict.refusal;
    outcome.holder = conflict.holder;
    return outcome;
}

RecordsProbe ProbeHeldRecords(const File& file, std::uint64_t offset, std::uint64_t recordLength,
                              std::uint64_t records, LockIntent intent) {
    RecordsProbe probe;
    // Ranges of records still to probe, [first, end). Each lock found marks the records it
    // touches; only the records on either side of it are probed again, so a range costs
    // one test for each lock in it and one for each free stretch between them.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> pending;
    if (records > 0 && recordLength > 0)
        pending.emplace_back(0, records);
    while (!pending.empty()) {
        const auto [first, end] = pending.back();
        pending.pop_back();
        const Conflict conflict =
            TestLock(file, offset + first * recordLength, (end - first) * recordLength, intent);
        if (conflict.refusal != Refusal::None) {
            probe.refusal = conflict.refusal;
            probe.held.clear();
            return probe;
        }
        if (!conflict.held)
            continue;
        const std::uint64_t lockFirst =
            conflict.start <= offset ? 0 : (conflict.start - offset) / recordLength;
        const std::uint64_t lockEnd =
            conflict.end - offset >= end * recordLength
                ? end
                : (conflict.end - offset + recordLength - 1) / recordLength;
        const std::uint64_t heldFirst = std::max(first, lockFirst);
        const std::uint64_t heldEnd = std::min(end, std::max(lockEnd, heldFirst + 1));
        probe.held.push_back(HeldRecords{heldFirst, heldEnd - heldFirst, conflict.holder});
        if (first < heldFirst)
            pending.emplace_back(first, heldFirst);
        if (heldEnd < end)
            pending.emplace_back(heldEnd, end);
    }
    std::sort(probe.held.begin(), probe.held.end(),
              [](const HeldRecords& a, const HeldRecords& b) { return a.first < b.first; });
    return probe;
}

AccessAnswer SharingAnswerOf(const std::string& /*name*/, CopyUse /*use*/) {
    return {};
}

}  // namespace areaflag::platform
