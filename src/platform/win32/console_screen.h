#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/display.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

// The screen as a Win32 console: cells of the visible window of the screen buffer,
// written with their colour directly, bytes shown as the console's OEM characters. It is
// drawn in frames, as the console host is slow to scroll and to take many small writes.
// Cells are in place as soon as they are written, and every cursor move is absolute, so
// there is nothing to flush and nothing to take back after the interpreter.
class ConsoleScreen final : public FrameDisplay {
  public:
    // Takes the console screen buffer `out` and hides its cursor; null when `out` is no
    // console (a file, a pipe, none at all), and `out` is then closed.
    static std::unique_ptr<ConsoleScreen> Open(UniqueHandle out, ScreenStart& start);

    // Gives the cursor back with the shape and visibility it had, and closes the buffer.
    ~ConsoleScreen() override;

    void Write(int column, int row, const unsigned char* bytes, std::size_t count,
               std::uint8_t colour) override;
    void ScrollRows(int count, std::uint8_t colour) override;
    void Clear(std::uint8_t colour) override;
    void Cursor(int column, int row) override;
    void CursorVisible(bool visible) override;

  private:
    ConsoleScreen(UniqueHandle out, const CONSOLE_SCREEN_BUFFER_INFO& info);

    int WindowColumns() const;
    int WindowRows() const;
    COORD CellOf(int column, int row) const;
    void BlankRow(SHORT bufferRow, std::uint8_t colour);

    UniqueHandle out_;
    SMALL_RECT window_{};                  // the visible window, in buffer coordinates
    CONSOLE_CURSOR_INFO cursorAtStart_{};  // shape and visibility to give back
};

}  // namespace areaflag::platform
