// Break keys: Ctrl+C (SIGINT), Ctrl+\ (SIGQUIT) and Ctrl+Z (SIGTSTP) do not stop a run.
// SIGPIPE is ignored too, so that a closed pipe on standard error only drops output, and
// SIGXFSZ, so that a write past a file-size limit (ulimit -f) fails with EFBIG and ends
// the run as a full disk does, with its report, instead of killing it without a word.
#include <signal.h>

#include "platform/posix/break_keys.h"
#include "platform/process.h"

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

}  // namespace areaflag::platform
