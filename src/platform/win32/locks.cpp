// Byte-range locks on Win32: LockFileEx on the handle, given back when the handle closes.
// The system does not say who holds a lock, so `holder` stays 0, and a run leaves no mark.
#include "platform/locks.h"

#include "platform/win32/system_error.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

namespace {

HANDLE HandleOf(const File& file) {
    return reinterpret_cast<HANDLE>(file.native());
}

// LockFileEx and UnlockFileEx take the start of a range from an OVERLAPPED, split into two 32-bit
// halves: offset 0x100000010 becomes Offset 0x10 and OffsetHigh 1. The remaining members stay
// zero, so no event is attached.
OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

// Makes one attempt and never waits, since LOCKFILE_FAIL_IMMEDIATELY is added to whatever `flags`
// holds. Without LOCKFILE_EXCLUSIVE_LOCK in `flags` the lock is shared. On false the reason is in
// GetLastError, to be read before another system call replaces it.
bool Lock(HANDLE handle, DWORD flags, std::uint64_t offset, std::uint64_t length) {
    OVERLAPPED at = At(offset);
    return ::LockFileEx(handle, flags | LOCKFILE_FAIL_IMMEDIATELY, 0,
                        static_cast<DWORD>(length & 0xFFFFFFFFu), static_cast<DWORD>(length >> 32),
                        &at) != 0;
}

// The range must be exactly the one that was locked; Windows does not release part of a lock or
// join two neighbouring ones.
void Unlock(HANDLE handle, std::uint64_t offset, std::uint64_t length) {
    OVERLAPPED at = At(offset);
    ::UnlockFileEx(handle, 0, static_cast<DWORD>(length & 0xFFFFFFFFu),
                   static_cast<DWORD>(length >> 32), &at);
}

bool IsHeldElsewhere(DWORD code) {
    return code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING;
}

// Takes the lock, trying again while someone else holds it, for up to `seconds` (see
// WaitLoop).
LockOutcome TakeWaiting(HANDLE handle, DWORD flags, std::uint64_t offset, std::uint64_t length,
                        int seconds, const WaitWatch& watch) {
    LockOutcome outcome;
    WaitLoop wait(watch, seconds);
    while (!Lock(handle, flags, offset, length)) {
        const DWORD code = ::GetLastError();
        if (!IsHeldElsewhere(code)) {
            wait.GaveUp();
            outcome.refusal = RefusalOfSystemError(code);
            return outcome;
        }
        if (!wait.TryAgain()) {
            outcome.refusal = Refusal::SharingViolation;
            outcome.stoppedBy = wait.StoppedBy();
            return outcome;
        }
    }
    return outcome;
}

// Whether the lock in the way of the run lock reaches beyond its byte: a run locks that
// byte alone, so the byte above it, which no run locks, is held only by a program that
// locks the whole file or a wide range of it.
bool IsHeldBeyondRunLock(HANDLE handle) {
    if (Lock(handle, LOCKFILE_EXCLUSIVE_LOCK, RunLockOffset + 1, 1)) {
        Unlock(handle, RunLockOffset + 1, 1);
        return false;
    }
    return IsHeldElsewhere(::GetLastError());
}

}  // namespace

LockOutcome TakeRunLock(const File& file, File& lockHandle, int seconds, const WaitWatch& watch) {
    LockOutcome outcome;
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), HandleOf(file), ::GetCurrentProcess(), &copy, 0,
                           FALSE, DUPLICATE_SAME_ACCESS)) {
        outcome.refusal = LastRefusal();
        return outcome;
    }
    File held(reinterpret_cast<File::NativeHandle>(copy), file.access());
    WaitLoop wait(watch, seconds);
    bool triedAgain = false;  // once at once, where the wide lock was given back meanwhile
    while (!Lock(copy, LOCKFILE_EXCLUSIVE_LOCK, RunLockOffset, 1)) {
        const DWORD code = ::GetLastError();
        if (!IsHeldElsewhere(code)) {
            wait.GaveUp();
            outcome.refusal = RefusalOfSystemError(code);
            return outcome;
        }
        if (!IsHeldBeyondRunLock(copy)) {
            if (!triedAgain) {
                triedAgain = true;
                continue;
            }
            wait.GaveUp();
            outcome.refusal = Refusal::SharingViolation;
            return outcome;
        }
        triedAgain = false;
        if (!wait.TryAgain()) {
            outcome.refusal = Refusal::SharingViolation;
            outcome.otherProgram = true;
            outcome.stoppedBy = wait.StoppedBy();
            return outcome;
        }
    }
    lockHandle = std::move(held);
    return outcome;
}

LockOutcome ProbeRunLock(const File& file) {
    LockOutcome outcome;
    if (Lock(HandleOf(file), 0, RunLockOffset, 1)) {
        Unlock(HandleOf(file), RunLockOffset, 1);
        return outcome;
    }
    if (IsHeldElsewhere(::GetLastError())) {
        outcome.refusal = Refusal::SharingViolation;
        outcome.otherProgram = IsHeldBeyondRunLock(HandleOf(file));
    }
    return outcome;
}

LockOutcome ShareWholeFile(const File& lockHandle, int seconds, const WaitWatch& watch) {
    if (!lockHandle.IsOpen())
        return LockOutcome{};
    return TakeWaiting(HandleOf(lockHandle), 0, 0, RunLockOffset, seconds, watch);
}

// Uses the same range as ShareWholeFile; the two must change together.
void UnshareWholeFile(const File& lockHandle) {
    if (lockHandle.IsOpen())
        Unlock(HandleOf(lockHandle), 0, RunLockOffset);
}

LockOutcome LockForWriting(const File& file, std::uint64_t offset, std::uint64_t length,
                           int seconds, const WaitWatch& watch) {
    // A handle that may only read changes nothing; its first write is refused as always.
    if (file.access() == Access::ReadOnly)
        return LockOutcome{};
    return TakeWaiting(HandleOf(file), LOCKFILE_EXCLUSIVE_LOCK, offset, length, seconds, watch);
}

}  // namespace areaflag::platform
