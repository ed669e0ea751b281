#pragma once

#include <string>
#include <string_view>

namespace areaflag::platform {

// Bytes on their way to standard error (a terminal, a log, a pipe), kept in memory until
// the next flush. Writing cannot fail: what the system refuses is dropped.
struct TerminalOutput {
    int fd = -1;  // the program's own standard error, never closed here
    std::string pending;
};

// Appends bytes; flushes by itself once a good deal has piled up.
void Send(TerminalOutput& out, std::string_view bytes);
void Send(TerminalOutput& out, char byte);

// For a caller that appends to `pending` itself: flushes once a good deal has piled up,
// as Send does.
void FlushWhenLarge(TerminalOutput& out);

// Writes out everything pending, retrying interrupted and partial writes.
void FlushOutput(TerminalOutput& out);

}  // namespace areaflag::platform
