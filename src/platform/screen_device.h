#pragma once

#include <cstddef>
#include <cstdint>

namespace areaflag::platform {

// The display under the console model. The console layer keeps the screen model (cells,
// cursor, colour) and tells the device about each change; the device shows it on the
// real terminal or console, or, where there is none, as plain lines.
// Columns and rows are 1-based, as in the console model.

struct ScreenStart {
    int columns = 80;
    int rows = 25;
    int cursorColumn = 1;
    int cursorRow = 1;
};

// Sets the display up for the run and hides its cursor.
ScreenStart OpenScreen();

// Writes `count` cells of one row, starting at (column, row); never wraps.
void ScreenWrite(int column, int row, const unsigned char* bytes, std::size_t count,
                 std::uint8_t colour);

// A line of the program's output ended (used by the plain-line display; others ignore it).
void ScreenLineEnd();

// Moves rows 2..R up by one and blanks the bottom row in `colour`.
void ScreenScroll(std::uint8_t colour);

// Blanks every cell in `colour`.
void ScreenClear(std::uint8_t colour);

// Tells the display where the program's cursor stands.
void ScreenCursor(int column, int row);

// Shows the cursor with the shape it had at start-up, or hides it.
void ScreenCursorVisible(bool visible);

// The display comes back from another program (the command interpreter) that wrote to it:
// where its cursor stands and which colour is in force are no longer known.
void ScreenTakeBack();

// Pushes everything written so far out to the display. Called before every file
// operation, before a command runs and at the end.
void ScreenFlush();

// Gives the display back as it was found: cursor shape and visibility restored.
void CloseScreen();

}  // namespace areaflag::platform
