#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/display.h"

namespace areaflag::platform {

// Bytes on their way to standard error (a terminal, a log, a pipe), kept in memory until
// the next flush. Writing cannot fail: what the system refuses is dropped.
struct OutputBuffer {
    int fd = -1;  // the program's own standard error, never closed here
    std::string pending;
};

// Writes all of `count` bytes to `fd`, retrying interrupted and partial writes and waiting
// for room on a non-blocking descriptor; what the system refuses is dropped.
void WriteOut(int fd, const char* bytes, std::size_t count);

// Writes out everything pending.
inline void FlushOutput(OutputBuffer& out) {
    WriteOut(out.fd, out.pending.data(), out.pending.size());
    out.pending.clear();
}

// For a caller that appends to `pending` itself: flushes once a good deal has piled up,
// as Send does.
inline void FlushWhenLarge(OutputBuffer& out) {
    if (out.pending.size() >= FlushThreshold)
        FlushOutput(out);
}

// Appends bytes; flushes by itself once a good deal has piled up. Inline, as a line end
// or a short sequence is sent many times a run and is then no more than a store or two.
inline void Send(OutputBuffer& out, std::string_view bytes) {
    out.pending.append(bytes.data(), bytes.size());
    FlushWhenLarge(out);
}
inline void Send(OutputBuffer& out, char byte) {
    out.pending += byte;
    FlushWhenLarge(out);
}

}  // namespace areaflag::platform
