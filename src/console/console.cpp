#include "console/console.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "console/frame.h"
#include "platform/steady_clock.h"

namespace areaflag {

namespace {

// Where screen row `row` (1-based) is stored, and where it starts in the cells.
int StoredRow(const Console& con, int row) {
    return (con.topRow + row - 1) % con.rows;
}
std::size_t RowStart(const Console& con, int row) {
    return static_cast<std::size_t>(StoredRow(con, row)) * static_cast<std::size_t>(con.columns);
}

// The two digits of every number below 100, so that a number is written a pair at a time.
struct DigitPair {
    char tens;
    char ones;
};
struct DigitPairTable {
    DigitPair of[100];
};
constexpr DigitPairTable MakeDigitPairs() {
    DigitPairTable table{};
    for (int n = 0; n < 100; ++n)
        table.of[n] = DigitPair{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
    return table;
}
constexpr DigitPairTable DigitPairs = MakeDigitPairs();

void ScrollUp(Console& con) {
    // The old top row becomes the new bottom row, blank.
    const std::size_t top = RowStart(con, 1);
    const auto columns = static_cast<std::size_t>(con.columns);
    std::fill_n(con.cellBytes.begin() + top, columns, ' ');
    std::fill_n(con.cellColours.begin() + top, columns, con.TextColour);
    con.topRow = (con.topRow + 1) % con.rows;
    if (con.framed) {
        ++con.pace.scrolls;
        con.pace.scrollColour = con.TextColour;
        NoteChanged(con, (con.topRow + con.rows - 1) % con.rows, 1, con.columns);
    } else if (con.screen) {
        con.screen->Scroll(con.TextColour);
    }
}

// To the left column of the next row, scrolling below the bottom row.
void NextRow(Console& con) {
    con.cursorColumn = 1;
    if (con.cursorRow >= con.rows) {
        ScrollUp(con);
    } else {
        ++con.cursorRow;
    }
}

// A display that takes frames is told the cursor with each frame.
void TellCursor(const Console& con) {
    if (con.screen && !con.framed)
        con.screen->Cursor(con.cursorColumn, con.cursorRow);
}

// A frame when one is due; the pace keeps the clock from being asked when nothing changed.
void ShowWhenDue(Console& con) {
    if (!con.pace.pending)
        return;
    const std::int64_t now = platform::SteadyMicroseconds();
    if (now >= con.pace.nextFrameAt)
        SendDueFrame(con, now);
}

// What was printed, to the display: a display of plain lines gets it now, one that takes
// frames with the next frame that is due.
void ShowPrinted(Console& con) {
    if (con.framed)
        ShowWhenDue(con);
    else if (con.screen)
        con.screen->Flush();
}

// The fitting rule: a text that fits on one row is never split across two.
void FitOnRow(Console& con, std::size_t length) {
    const auto columns = static_cast<std::size_t>(con.columns);
    if (length <= columns && con.cursorColumn + length - 1 > columns)
        EndLine(con);
}

// Puts one row's worth of bytes into the model and the display, from the cursor on, and
// moves the cursor past them; returns how many bytes were placed (up to the row's end).
std::size_t PlaceOnRow(Console& con, const unsigned char* bytes, std::size_t count) {
    const int column = con.cursorColumn;
    const std::uint8_t colour = con.TextColour;
    const std::size_t room = static_cast<std::size_t>(con.columns - column + 1);
    const std::size_t n = count < room ? count : room;
    const std::size_t first = RowStart(con, con.cursorRow) + static_cast<std::size_t>(column - 1);
    std::copy_n(bytes, n, con.cellBytes.begin() + first);
    std::fill_n(con.cellColours.begin() + first, n, colour);
    if (con.framed)
        NoteChanged(con, StoredRow(con, con.cursorRow), column, column + static_cast<int>(n) - 1);
    else if (con.screen)
        con.screen->Write(column, con.cursorRow, bytes, n, colour);
    con.cursorColumn = column + static_cast<int>(n);
    return n;
}

// Writes bytes at the cursor, on as many rows as they take, without the fitting rule.
void WriteBytes(Console& con, const unsigned char* bytes, std::size_t count) {
    while (count > 0) {
        const std::size_t placed = PlaceOnRow(con, bytes, count);
        bytes += placed;
        count -= placed;
        if (con.cursorColumn > con.columns)
            NextRow(con);
    }
    TellCursor(con);
}

// The fitting rule, then the bytes.
void PrintBytes(Console& con, const char* bytes, std::size_t count) {
    if (count == 0)
        return;
    FitOnRow(con, count);
    WriteBytes(con, reinterpret_cast<const unsigned char*>(bytes), count);
}

}  // namespace

Console MakeConsole(int columns, int rows, std::unique_ptr<platform::ScreenDevice> screen) {
    Console con;
    con.columns = columns > 0 ? columns : 80;
    con.rows = rows > 0 ? rows : 25;
    const std::size_t cells = static_cast<std::size_t>(con.columns) * con.rows;
    con.cellBytes.assign(cells, ' ');
    con.cellColours.assign(cells, con.TextColour);
    con.screen = std::move(screen);
    if (con.screen && con.screen->TakesFrames())
        StartFrames(con);
    return con;
}

Console::~Console() {
    // The last frame: what the display lacks of the model, before the display is given
    // back and the run's last words come below it.
    if (!framed || !screen)
        return;
    try {
        ShowScreenNow(*this);
    } catch (const std::bad_alloc&) {
        // No memory left for the frame: the display keeps the last one.
    }
}

void ShowScreenNow(Console& con) {
    if (con.framed) {
        if (con.pace.pending)
            SendFrame(con);
    } else if (con.screen) {
        con.screen->Flush();
    }
}

Cell CellAt(const Console& con, int column, int row) {
    const std::size_t at = RowStart(con, row) + static_cast<std::size_t>(column - 1);
    return Cell{con.cellBytes[at], con.cellColours[at]};
}

void WriteCharacters(Console& con, const Text& text) {
    WriteBytes(con, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    if (con.framed)
        ShowWhenDue(con);
}

void ClearScreen(Console& con) {
    std::fill(con.cellBytes.begin(), con.cellBytes.end(), ' ');
    std::fill(con.cellColours.begin(), con.cellColours.end(), con.TextColour);
    con.topRow = 0;
    con.cursorColumn = 1;
    con.cursorRow = 1;
    if (con.framed) {
        // Everything before the clear is gone: the frame clears the display and sends
        // what was written since.
        FramePace& pace = con.pace;
        std::fill(pace.firstChanged.begin(), pace.firstChanged.end(), con.columns + 1);
        std::fill(pace.lastChanged.begin(), pace.lastChanged.end(), 0);
        pace.scrolls = 0;
        pace.cleared = true;
        pace.clearColour = con.TextColour;
        pace.pending = true;
    } else if (con.screen) {
        con.screen->Clear(con.TextColour);
    }
    TellCursor(con);
    ShowPrinted(con);
}

void PrintText(Console& con, const Text& text) {
    PrintBytes(con, text.data(), text.size());
    if (con.framed)
        ShowWhenDue(con);
}

void PrintNumber(Console& con, int number) {
    const NumberDigits digits = FormatNumber(number);
    PrintBytes(con, digits.bytes, digits.length);
    if (con.framed)
        ShowWhenDue(con);
}

void EndLine(Console& con) {
    NextRow(con);
    if (con.screen && !con.framed)
        con.screen->LineEnd();
    TellCursor(con);
    ShowPrinted(con);
}

void PrintLineWithNumber(Console& con, const Text& text, int number) {
    const NumberDigits digits = FormatNumber(number);
    const std::size_t length = text.size() + digits.length;
    const auto room = static_cast<std::size_t>(con.columns - con.cursorColumn + 1);
    // The run must end before the row's last column: one that fills the row would wrap
    // before the line end, and one that does not fit is fitted piece by piece.
    if (length >= room) {
        PrintText(con, text);
        PrintNumber(con, number);
        EndLine(con);
        return;
    }
    const int column = con.cursorColumn;
    const std::size_t first = RowStart(con, con.cursorRow) + static_cast<std::size_t>(column - 1);
    unsigned char* cells = con.cellBytes.data() + first;
    // Copied as bytes: a copy from char to unsigned char would go one element at a time.
    std::memcpy(cells, text.data(), text.size());
    std::memcpy(cells + text.size(), digits.bytes, digits.length);
    std::fill_n(con.cellColours.begin() + first, length, con.TextColour);
    if (con.framed)
        NoteChanged(con, StoredRow(con, con.cursorRow), column,
                    column + static_cast<int>(length) - 1);
    else if (con.screen)
        con.screen->Write(column, con.cursorRow, cells, length, con.TextColour);
    con.cursorColumn = column + static_cast<int>(length);
    EndLine(con);
}

NumberDigits FormatNumber(long long number) {
    unsigned long long magnitude = number < 0 ? 0ULL - static_cast<unsigned long long>(number)
                                              : static_cast<unsigned long long>(number);
    // As many digits as powers of ten up to the magnitude; 10^19 is the last that fits.
    std::size_t count = 1;
    for (unsigned long long power = 10; count < 20 && magnitude >= power; power *= 10)
        ++count;
    // The digits from the last one backwards, two at a time, straight into their places
    // after the sign.
    NumberDigits digits;
    digits.bytes[0] = number < 0 ? '-' : ' ';
    std::size_t last = count;
    while (magnitude >= 100) {
        const DigitPair pair = DigitPairs.of[magnitude % 100];
        magnitude /= 100;
        digits.bytes[last - 1] = pair.tens;
        digits.bytes[last] = pair.ones;
        last -= 2;
    }
    if (magnitude >= 10) {
        digits.bytes[last - 1] = DigitPairs.of[magnitude].tens;
        digits.bytes[last] = DigitPairs.of[magnitude].ones;
    } else {
        digits.bytes[last] = static_cast<char>('0' + magnitude);
    }
    digits.bytes[1 + count] = ' ';
    digits.length = count + 2;
    return digits;
}

Text NumberText(long long number) {
    const NumberDigits digits = FormatNumber(number);
    return Text(digits.bytes, digits.length);
}

void HandDisplayOver(Console& con) {
    if (!con.screen)
        return;
    if (con.framed)
        SendFrame(con);
    con.screen->Cursor(con.cursorColumn, con.cursorRow);
    con.screen->CursorVisible(true);
    con.screen->Flush();
}

void TakeDisplayBack(Console& con) {
    if (!con.screen)
        return;
    con.screen->TakeBack();
    if (con.framed)
        ForgetShownRows(con);
    con.screen->Cursor(con.cursorColumn, con.cursorRow);
    con.screen->CursorVisible(false);
    // The cursor hidden now, not with the next frame, which may be a while away.
    con.screen->Flush();
}

void ShowWaitLine(Console& con, const Text& text) {
    if (!con.framed)
        return;
    const auto columns = static_cast<std::size_t>(con.columns);
    if (con.waitRow == 0) {
        con.waitRow = con.cursorRow;
        const std::size_t first = RowStart(con, con.waitRow);
        con.waitRowBytes.assign(con.cellBytes.begin() + first,
                                con.cellBytes.begin() + first + columns);
        con.waitRowColours.assign(con.cellColours.begin() + first,
                                  con.cellColours.begin() + first + columns);
    }
    // The row's last column stays as it was: a terminal's cursor after a write there waits
    // to wrap, and what the terminal echoes of a key then would scroll the screen.
    const std::size_t first = RowStart(con, con.waitRow);
    const std::size_t length = std::min(text.size(), columns - 1);
    std::copy(con.waitRowBytes.begin(), con.waitRowBytes.end(), con.cellBytes.begin() + first);
    std::copy(con.waitRowColours.begin(), con.waitRowColours.end(),
              con.cellColours.begin() + first);
    std::copy_n(text.begin(), length, con.cellBytes.begin() + first);
    std::fill_n(con.cellColours.begin() + first, length, con.TextColour);
    // Only the columns the line takes, or took before: a frame that sends cells to the
    // row's end leaves the terminal's cursor waiting to wrap too.
    const int written = std::max(static_cast<int>(length), con.waitLength);
    if (written > 0)
        NoteChanged(con, StoredRow(con, con.waitRow), 1, written);
    con.waitLength = static_cast<int>(length);
    SendFrame(con);
}

void RemoveWaitLine(Console& con) {
    if (con.waitRow == 0)
        return;
    const std::size_t first = RowStart(con, con.waitRow);
    std::copy(con.waitRowBytes.begin(), con.waitRowBytes.end(), con.cellBytes.begin() + first);
    std::copy(con.waitRowColours.begin(), con.waitRowColours.end(),
              con.cellColours.begin() + first);
    NoteChanged(con, StoredRow(con, con.waitRow), 1, con.columns);
    con.waitRow = 0;
    con.waitLength = 0;
}

}  // namespace areaflag
