#pragma once

#include <string>

namespace areaflag::platform {

// Bytes on their way to the terminal (or to standard error), kept in memory until the
// next flush. Writing cannot fail: what the system refuses is dropped.
struct TerminalOutput {
    int fd = -1;
    bool ownsFd = false;  // the descriptor was opened for the run and is closed at the end
    std::string pending;
};

// Appends bytes; flushes by itself once a good deal has piled up.
void Send(TerminalOutput& out, const std::string& bytes);
void Send(TerminalOutput& out, char byte);

// For a caller that appends to `pending` itself: flushes once a good deal has piled up,
// as Send does.
void FlushWhenLarge(TerminalOutput& out);

// Writes out everything pending, retrying interrupted and partial writes.
void FlushOutput(TerminalOutput& out);

}  // namespace areaflag::platform
