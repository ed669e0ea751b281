// The polls of a wait for a lock or a lease, the same on every system: the system's own
// calls are the clock, the pause and the break key's note.
#include "platform/steady_clock.h"
#include "platform/waits.h"

namespace areaflag::platform {

namespace {

constexpr long LongestPauseMicroseconds = 50000;

}  // namespace

WaitLoop::WaitLoop(const WaitWatch& watch, int seconds) : watch_(watch) {
    start_ = SteadyMicroseconds();
    // Zero or negative seconds put the deadline at the start, so the first TryAgain gives up
    // before the observer hears of a wait.
    deadline_ = start_ + static_cast<std::int64_t>(seconds > 0 ? seconds : 0) * 1000000;
}

WaitLoop::~WaitLoop() {
    // WaitEnds goes only to an observer that got WaitBegins.
    if (!begun_ || watch_.observer == nullptr)
        return;
    StopNotingBreakKey();
    const auto waited = static_cast<int>((SteadyMicroseconds() - start_) / 1000000);
    watch_.observer->WaitEnds(watch_.subject, waited, end_);
}

bool WaitLoop::NoteStop() {
    stoppedBy_ = NotedBreakKey();
    if (stoppedBy_ == nullptr)
        return false;
    end_ = WaitEnd::Stopped;
    return true;
}

bool WaitLoop::TryAgain(std::int64_t holder) {
    std::int64_t now = SteadyMicroseconds();
    // The pause below is not cut to the time left, so the last try can come about 50 ms late.
    if (now >= deadline_) {
        end_ = WaitEnd::GaveUp;
        return false;
    }
    WaitObserver* observer = watch_.observer;
    if (!begun_) {
        begun_ = true;
        if (observer != nullptr) {
            StartNotingBreakKey();
            observer->WaitBegins(watch_.subject, holder);
        }
    }
    if (observer != nullptr && NoteStop())
        return false;
    PauseMicroseconds(pause_);
    // Doubles from 1000 to 32000; as 32000 is not below 25000, the next pause is 50000 and stays
    // there.
    pause_ = pause_ < LongestPauseMicroseconds / 2 ? pause_ * 2 : LongestPauseMicroseconds;
    if (observer == nullptr)
        return true;
    // A key pressed during the pause stops the wait before another try.
    if (NoteStop())
        return false;
    now = SteadyMicroseconds();
    const auto waited = static_cast<int>((now - start_) / 1000000);
    // A late poll that goes from second 1 to 3 tells only 3.
    if (waited > secondsShown_) {
        secondsShown_ = waited;
        observer->StillWaiting(watch_.subject, waited);
    }
    return true;
}

}  // namespace areaflag::platform
