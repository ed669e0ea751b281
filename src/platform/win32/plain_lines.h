#pragma once

#include <string>

#include "platform/win32/windows_api.h"

namespace areaflag::platform {

// The screen where there is no console: the text as printed, each line ended by CR LF, on
// standard error. Nothing is shown for clearing or cursor moves. Writing cannot fail: what
// the system refuses is dropped.
struct PlainLines {
    HANDLE out = INVALID_HANDLE_VALUE;
    std::string pending;    // kept until the next flush
    bool lineOpen = false;  // text was written since the last line end
};

void PlainText(PlainLines& plain, const unsigned char* bytes, std::size_t count);
void PlainLineEnd(PlainLines& plain);
void PlainFlush(PlainLines& plain);

// Ends a line left open (the failure report has none of its own), so that a log made of
// these lines holds whole lines only, and flushes.
void PlainClose(PlainLines& plain);

}  // namespace areaflag::platform
