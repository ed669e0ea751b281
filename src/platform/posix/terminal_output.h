#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace areaflag::platform {

// Bytes on their way to standard error (a terminal, a log, a pipe), kept in memory until
// the next flush. Writing cannot fail: what the system refuses is dropped.
struct TerminalOutput {
    int fd = -1;  // the program's own standard error, never closed here
    std::string pending;
};

// Writes out everything pending, retrying interrupted and partial writes.
void FlushOutput(TerminalOutput& out);

// Large enough that a screenful goes out in one write, small enough to stay unnoticed.
constexpr std::size_t FlushThreshold = 16 * 1024;

// For a caller that appends to `pending` itself: flushes once a good deal has piled up,
// as Send does.
inline void FlushWhenLarge(TerminalOutput& out) {
    if (out.pending.size() >= FlushThreshold)
        FlushOutput(out);
}

// Appends bytes; flushes by itself once a good deal has piled up. Inline, as a line end
// or a short sequence is sent many times a run and is then no more than a store or two.
inline void Send(TerminalOutput& out, std::string_view bytes) {
    out.pending.append(bytes.data(), bytes.size());
    FlushWhenLarge(out);
}
inline void Send(TerminalOutput& out, char byte) {
    out.pending += byte;
    FlushWhenLarge(out);
}

}  // namespace areaflag::platform
