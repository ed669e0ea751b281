#include "platform/win32/plain_lines.h"

namespace areaflag::platform {

namespace {

// Large enough that a screenful goes out in one write, small enough to stay unnoticed.
constexpr std::size_t FlushThreshold = 16 * 1024;

}  // namespace

PlainLineScreen::~PlainLineScreen() {
    if (lineOpen_)
        LineEnd();
    Flush();
}

void PlainLineScreen::Write(int, int, const unsigned char* bytes, std::size_t count, std::uint8_t) {
    if (count == 0)
        return;
    pending_.append(reinterpret_cast<const char*>(bytes), count);
    lineOpen_ = true;
    FlushWhenLarge();
}

void PlainLineScreen::LineEnd() {
    pending_ += "\r\n";
    lineOpen_ = false;
    FlushWhenLarge();
}

void PlainLineScreen::Flush() {
    std::size_t done = 0;
    while (out_ != nullptr && out_ != INVALID_HANDLE_VALUE && done < pending_.size()) {
        DWORD put = 0;
        if (!::WriteFile(out_, pending_.data() + done, static_cast<DWORD>(pending_.size() - done),
                         &put, nullptr) ||
            put == 0)
            break;  // a closed pipe, a full disk: the output is dropped
        done += put;
    }
    pending_.clear();
}

void PlainLineScreen::FlushWhenLarge() {
    if (pending_.size() >= FlushThreshold)
        Flush();
}

}  // namespace areaflag::platform
