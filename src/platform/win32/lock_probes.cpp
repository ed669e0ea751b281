// Lock probes on Win32: the system has no lock test, so the lock is taken with
// LOCKFILE_FAIL_IMMEDIATELY and given back at once; it does not say who holds a lock, so
// `holder` stays 0. Sharing is probed by an open with the access a copy needs, sharing
// everything, closed at once.
#include "platform/lock_probes.h"

#include "platform/win32/names.h"
#include "platform/win32/system_error.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

namespace {

OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

// None when the range was free (and is free again), SharingViolation when someone holds
// it, another refusal when the system would not lock it at all.
Refusal TryAndGiveBack(const File& file, std::uint64_t offset, std::uint64_t length,
                       LockIntent intent) {
    const HANDLE handle = reinterpret_cast<HANDLE>(file.native());
    const DWORD low = static_cast<DWORD>(length & 0xFFFFFFFFu);
    const DWORD high = static_cast<DWORD>(length >> 32);
    OVERLAPPED at = At(offset);
    const DWORD flags =
        LOCKFILE_FAIL_IMMEDIATELY | (intent == LockIntent::Writing ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (::LockFileEx(handle, flags, 0, low, high, &at)) {
        OVERLAPPED again = At(offset);
        ::UnlockFileEx(handle, 0, low, high, &again);
        return Refusal::None;
    }
    const DWORD code = ::GetLastError();
    return code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING ? Refusal::SharingViolation
                                                                    : RefusalOfSystemError(code);
}

// Probes records [first, end) and, while a part is held, its halves, down to the record;
// adds the held records to `probe`, merged with a run that they continue.
void Narrow(const File& file, std::uint64_t offset, std::uint64_t recordLength, std::uint64_t first,
            std::uint64_t end, LockIntent intent, RecordsProbe& probe) {
    if (probe.refusal != Refusal::None || first >= end)
        return;
    const Refusal refusal =
        TryAndGiveBack(file, offset + first * recordLength, (end - first) * recordLength, intent);
    if (refusal == Refusal::None)
        return;
    if (refusal != Refusal::SharingViolation) {
        probe.refusal = refusal;
        return;
    }
    if (end - first == 1) {
        if (!probe.held.empty() && probe.held.back().first + probe.held.back().count == first)
            ++probe.held.back().count;
        else
            probe.held.push_back(HeldRecords{first, 1, 0});
        return;
    }
    const std::uint64_t middle = first + (end - first) / 2;
    Narrow(file, offset, recordLength, first, middle, intent, probe);
    Narrow(file, offset, recordLength, middle, end, intent, probe);
}

DWORD AccessFor(CopyUse use) {
    switch (use) {
        case CopyUse::ReadSource:
            return GENERIC_READ;
        case CopyUse::WriteTarget:
            return GENERIC_WRITE;
        case CopyUse::ReplaceTarget:
            return DELETE;
    }
    return GENERIC_READ;
}

}  // namespace

LockOutcome ProbeHeld(const File& file, std::uint64_t offset, std::uint64_t length,
                      LockIntent intent) {
    LockOutcome outcome;
    outcome.refusal = TryAndGiveBack(file, offset, length, intent);
    return outcome;
}

RecordsProbe ProbeHeldRecords(const File& file, std::uint64_t offset, std::uint64_t recordLength,
                              std::uint64_t records, LockIntent intent) {
    RecordsProbe probe;
    if (recordLength > 0)
        Narrow(file, offset, recordLength, 0, records, intent, probe);
    if (probe.refusal != Refusal::None)
        probe.held.clear();
    return probe;
}

AccessAnswer SharingAnswerOf(const std::string& name, CopyUse use) {
    AccessAnswer answer;
    if (IsBadFileName(name))
        return answer;
    const UniqueHandle file(::CreateFileW(SystemName(name).c_str(), AccessFor(use),
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen() && ::GetLastError() == ERROR_SHARING_VIOLATION) {
        answer.refusal = Refusal::SharingViolation;
        answer.hostPath = NameWithoutQuotes(name);
    }
    return answer;
}

}  // namespace areaflag::platform
