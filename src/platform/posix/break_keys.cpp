// Break keys: Ctrl+C (SIGINT), Ctrl+\ (SIGQUIT) and Ctrl+Z (SIGTSTP) do not stop a run.
// SIGPIPE is ignored too, so that a closed pipe on standard error only drops output, and
// SIGXFSZ, so that a write past a file-size limit (ulimit -f) fails with EFBIG and ends
// the run as a full disk does, with its report, instead of killing it without a word.
// While a wait may be stopped, Ctrl+C is noted by a handler that only sets a flag; the
// wait's loop looks at it between its polls.
#include <signal.h>

#include "platform/posix/break_keys.h"
#include "platform/process.h"
#include "platform/waits.h"

namespace areaflag::platform {

namespace {

constexpr int BreakSignals[] = {SIGINT, SIGQUIT, SIGTSTP, SIGPIPE, SIGXFSZ};
constexpr int SignalCount = sizeof BreakSignals / sizeof BreakSignals[0];

struct SavedActions {
    bool saved = false;
    struct sigaction before[SignalCount];
};

SavedActions& Saved() {
    static SavedActions saved{};
    return saved;
}

volatile sig_atomic_t breakKeyNoted = 0;
bool notingBreakKey = false;

void NoteBreakKey(int) {
    breakKeyNoted = 1;
}

void SetInterruptAction(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace

void IgnoreBreakKeys() {
    SavedActions& saved = Saved();
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int i = 0; i < SignalCount; ++i) {
        // Only the first call keeps what was there, so a second one cannot lose it.
        ::sigaction(BreakSignals[i], &ignore, saved.saved ? nullptr : &saved.before[i]);
    }
    saved.saved = true;
}

void RestoreBreakKeys() {
    SavedActions& saved = Saved();
    if (!saved.saved)
        return;
    notingBreakKey = false;
    for (int i = 0; i < SignalCount; ++i)
        ::sigaction(BreakSignals[i], &saved.before[i], nullptr);
    saved.saved = false;
}

bool IgnoredBeforeStartUp(int signal) {
    const SavedActions& saved = Saved();
    if (!saved.saved)
        return false;
    for (int i = 0; i < SignalCount; ++i) {
        if (BreakSignals[i] == signal)
            return saved.before[i].sa_handler == SIG_IGN;
    }
    return false;
}

void StartNotingBreakKey() {
    // Only while the run ignores the break keys, and not when they were ignored before it
    // began (a background job, nohup): a key nobody may press stops nothing.
    if (!Saved().saved || notingBreakKey || IgnoredBeforeStartUp(SIGINT))
        return;
    breakKeyNoted = 0;
    notingBreakKey = true;
    SetInterruptAction(NoteBreakKey);
}

void StopNotingBreakKey() {
    if (!notingBreakKey)
        return;
    notingBreakKey = false;
    SetInterruptAction(SIG_IGN);
}

const char* NotedBreakKey() {
    return notingBreakKey && breakKeyNoted != 0 ? "Ctrl+C" : nullptr;
}

}  // namespace areaflag::platform
