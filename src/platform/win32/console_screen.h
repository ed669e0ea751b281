#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/screen_device.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

// The screen as a Win32 console: cells of the visible window of the screen buffer,
// written with their colour directly, bytes shown as the console's OEM characters.
struct ConsoleScreen {
    HANDLE out = INVALID_HANDLE_VALUE;
    SMALL_RECT window{};                  // the visible window, in buffer coordinates
    CONSOLE_CURSOR_INFO cursorAtStart{};  // shape and visibility to give back
};

// Takes the console screen buffer `out`: false when it is none (a file, a pipe).
bool ConsoleOpen(ConsoleScreen& screen, HANDLE out, ScreenStart& start);
void ConsoleWrite(const ConsoleScreen& screen, int column, int row, const unsigned char* bytes,
                  std::size_t count, std::uint8_t colour);
void ConsoleScroll(const ConsoleScreen& screen, std::uint8_t colour);
void ConsoleClear(const ConsoleScreen& screen, std::uint8_t colour);
void ConsoleCursor(const ConsoleScreen& screen, int column, int row);
void ConsoleCursorVisible(const ConsoleScreen& screen, bool visible);
void ConsoleClose(const ConsoleScreen& screen);

}  // namespace areaflag::platform
