#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/screen_device.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

// The screen where there is no console: the text as printed, each line ended by CR LF, on
// the handle given (standard error), which stays the caller's. Nothing is shown for
// clearing or cursor moves. Writing cannot fail: what the system refuses is dropped.
class PlainLineScreen final : public ScreenDevice {
  public:
    explicit PlainLineScreen(HANDLE out) : out_(out) {}

    // Ends a line left open (the failure report has none of its own), so that a log made
    // of these lines holds whole lines only, and flushes.
    ~PlainLineScreen() override;

    void Write(int column, int row, const unsigned char* bytes, std::size_t count,
               std::uint8_t colour) override;
    void LineEnd() override;
    void Scroll(std::uint8_t) override {}
    void Clear(std::uint8_t) override {}
    void Cursor(int, int) override {}
    void CursorVisible(bool) override {}
    void Flush() override;

  private:
    void FlushWhenLarge();

    HANDLE out_ = INVALID_HANDLE_VALUE;
    std::string pending_;    // kept until the next flush
    bool lineOpen_ = false;  // text was written since the last line end
};

}  // namespace areaflag::platform
