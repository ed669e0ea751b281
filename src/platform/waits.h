#pragma once

#include <cstdint>

namespace areaflag::platform {

// What a run waits for when another program holds it: a record of the loop, the whole
// file for the backup's copy and check, the run lock (a board program's lock of the
// whole file across it), or the data file's open under another program's lease.
enum class WaitFor { Area, WholeFileForBackup, RunLock, Lease };

struct WaitSubject {
    WaitFor what = WaitFor::Area;
    std::int32_t area = 0;  // the record waited for; 0 for none
    int seconds = 0;        // the most the wait lasts; 0 when the system decides
};

// How a wait ended: what it waited for is free, the time was up or another refusal came,
// or a break key stopped it.
enum class WaitEnd { Free, GaveUp, Stopped };

// Told about a wait as it goes: when it begins (the first refusal), each time another whole
// second has passed, and when it ends. The wait loop calls it between its polls, never from
// a signal handler.
class WaitObserver {
  public:
    virtual ~WaitObserver() = default;
    virtual void WaitBegins(const WaitSubject& subject, std::int64_t holder) = 0;
    virtual void StillWaiting(const WaitSubject& subject, int secondsWaited) = 0;
    virtual void WaitEnds(const WaitSubject& subject, int secondsWaited, WaitEnd end) = 0;
};

// A wait's subject and who is told about it. A wait with an observer can be stopped by the
// break key (Ctrl+C; Ctrl+Break too on Windows), which is otherwise ignored all through a
// run; one without is neither shown nor stopped.
struct WaitWatch {
    WaitObserver* observer = nullptr;
    WaitSubject subject;
};

// The polls of one wait: after each refusal by a holder, `TryAgain` tells the observer,
// pauses (every millisecond at first, then less often, up to every 50 ms) and says whether
// to try again: false once `seconds` are over or a break key was pressed (`StoppedBy`). The
// end goes to the observer when the loop goes, as `Free` unless said otherwise.
class WaitLoop {
  public:
    WaitLoop(const WaitWatch& watch, int seconds);
    ~WaitLoop();
    WaitLoop(const WaitLoop&) = delete;
    WaitLoop& operator=(const WaitLoop&) = delete;

    bool TryAgain(std::int64_t holder = 0);
    // Another refusal than a holder's came while waiting.
    void GaveUp() { end_ = WaitEnd::GaveUp; }
    // What was waited for came free after the loop's time was over (a last attempt that
    // waits in the system).
    void CameFree() { end_ = WaitEnd::Free; }
    // The break key that stopped the wait, in words; nullptr when none did.
    const char* StoppedBy() const { return stoppedBy_; }

  private:
    bool NoteStop();

    const WaitWatch& watch_;
    std::int64_t start_ = 0;
    std::int64_t deadline_ = 0;
    long pause_ = 1000;
    bool begun_ = false;
    int secondsShown_ = 0;
    WaitEnd end_ = WaitEnd::Free;
    const char* stoppedBy_ = nullptr;
};

// The break key's note while a wait may be stopped: from `StartNotingBreakKey` to
// `StopNotingBreakKey` a press is noted (by a handler that does nothing else) instead of
// being ignored, unless the program was started with the key ignored (a background job).
void StartNotingBreakKey();
void StopNotingBreakKey();
// The key noted since the start, in words ("Ctrl+C"), or nullptr.
const char* NotedBreakKey();

// Sleeps for about `microseconds`; a signal may end it early.
void PauseMicroseconds(long microseconds);

}  // namespace areaflag::platform
