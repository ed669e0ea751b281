#include "platform/win32/plain_lines.h"

namespace areaflag::platform {

namespace {

// Large enough that a screenful goes out in one write, small enough to stay unnoticed.
constexpr std::size_t kFlushThreshold = 16 * 1024;

void FlushWhenLarge(PlainLines& plain) {
    if (plain.pending.size() >= kFlushThreshold)
        PlainFlush(plain);
}

}  // namespace

void PlainText(PlainLines& plain, const unsigned char* bytes, std::size_t count) {
    if (count == 0)
        return;
    plain.pending.append(reinterpret_cast<const char*>(bytes), count);
    plain.lineOpen = true;
    FlushWhenLarge(plain);
}

void PlainLineEnd(PlainLines& plain) {
    plain.pending += "\r\n";
    plain.lineOpen = false;
    FlushWhenLarge(plain);
}

void PlainFlush(PlainLines& plain) {
    std::size_t done = 0;
    while (plain.out != nullptr && plain.out != INVALID_HANDLE_VALUE &&
           done < plain.pending.size()) {
        DWORD put = 0;
        if (!::WriteFile(plain.out, plain.pending.data() + done,
                         static_cast<DWORD>(plain.pending.size() - done), &put, nullptr) ||
            put == 0)
            break;  // a closed pipe, a full disk: the output is dropped
        done += put;
    }
    plain.pending.clear();
}

void PlainClose(PlainLines& plain) {
    if (plain.lineOpen)
        PlainLineEnd(plain);
    PlainFlush(plain);
}

}  // namespace areaflag::platform
