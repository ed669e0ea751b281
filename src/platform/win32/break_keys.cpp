// Break keys: Ctrl+C and Ctrl+Break do not stop a run. The program's handler answers
// them as handled; closing the console window, logging off and shutting down keep their
// default, as a stop from outside. While a wait may be stopped, the handler (which runs
// on a thread of its own) notes the key; the wait's loop looks at the note between its
// polls.
#include <atomic>

#include "platform/process.h"
#include "platform/waits.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

namespace {

std::atomic<bool> notingBreakKey{false};
// 0: none; else the event noted plus one.
std::atomic<unsigned> breakKeyNoted{0};

BOOL WINAPI AnswerBreakKey(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    if (notingBreakKey.load())
        breakKeyNoted.store(static_cast<unsigned>(event) + 1);
    return TRUE;
}

bool& HandlerInstalled() {
    static bool installed = false;
    return installed;
}

}  // namespace

void IgnoreBreakKeys() {
    // Only one handler, however often this is called, so one removal takes it away.
    if (HandlerInstalled())
        return;
    HandlerInstalled() = ::SetConsoleCtrlHandler(AnswerBreakKey, TRUE) != FALSE;
}

void RestoreBreakKeys() {
    if (!HandlerInstalled())
        return;
    notingBreakKey.store(false);
    ::SetConsoleCtrlHandler(AnswerBreakKey, FALSE);
    HandlerInstalled() = false;
}

void StartNotingBreakKey() {
    if (!HandlerInstalled())
        return;
    breakKeyNoted.store(0);
    notingBreakKey.store(true);
}

void StopNotingBreakKey() {
    notingBreakKey.store(false);
}

const char* NotedBreakKey() {
    if (!notingBreakKey.load())
        return nullptr;
    switch (breakKeyNoted.load()) {
        case CTRL_C_EVENT + 1:
            return "Ctrl+C";
        case CTRL_BREAK_EVENT + 1:
            return "Ctrl+Break";
        default:
            return nullptr;
    }
}

}  // namespace areaflag::platform
