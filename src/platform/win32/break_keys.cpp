// Break keys: Ctrl+C and Ctrl+Break do not stop a run. The program's handler answers
// them as handled; closing the console window, logging off and shutting down keep their
// default, as a stop from outside.
#include "platform/process.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

namespace {

BOOL WINAPI AnswerBreakKey(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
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
    ::SetConsoleCtrlHandler(AnswerBreakKey, FALSE);
    HandlerInstalled() = false;
}

}  // namespace areaflag::platform
