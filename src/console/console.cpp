#include "console/console.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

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
    // Plain lines know no rows: the line end has said it.
    if (DrawsFrames(con)) {
        FramePace& pace = con.frames.pace;
        ++pace.scrolls;
        pace.scrollColour = con.TextColour;
        NoteChanged(pace, (con.topRow + con.rows - 1) % con.rows, 1, con.columns);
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

// The model as the frames read it.
ModelCells CellsOf(const Console& con) {
    return ModelCells{con.columns, con.rows,         con.cellBytes.data(), con.cellColours.data(),
                      con.topRow,  con.cursorColumn, con.cursorRow};
}

// A frame when one is due; the pace keeps the clock from being asked when nothing changed.
// The cursor goes with each frame.
void ShowWhenDue(Console& con) {
    if (!con.frames.pace.pending)
        return;
    const std::int64_t now = platform::SteadyMicroseconds();
    if (now >= con.frames.pace.nextFrameAt)
        SendDueFrame(con.frames, CellsOf(con), now);
}

// What was printed, to the display: plain lines get it now, a display that takes frames
// with the next frame that is due.
void ShowPrinted(Console& con) {
    if (DrawsFrames(con))
        ShowWhenDue(con);
    else if (con.lines)
        con.lines->Flush();
}

// The model's cells at `column` on the cursor's row, `count` of them, were written: noted
// for the next frame, or given to the plain lines.
void ShowWritten(Console& con, int column, const unsigned char* bytes, std::size_t count) {
    if (DrawsFrames(con))
        NoteChanged(con.frames.pace, StoredRow(con, con.cursorRow), column,
                    column + static_cast<int>(count) - 1);
    else if (con.lines)
        con.lines->Text(bytes, count);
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
    ShowWritten(con, column, bytes, n);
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
}

// The fitting rule, then the bytes.
void PrintBytes(Console& con, const char* bytes, std::size_t count) {
    if (count == 0)
        return;
    FitOnRow(con, count);
    WriteBytes(con, reinterpret_cast<const unsigned char*>(bytes), count);
}

}  // namespace

Console MakeConsole(int columns, int rows) {
    Console con;
    con.columns = columns > 0 ? columns : 80;
    con.rows = rows > 0 ? rows : 25;
    const std::size_t cells = static_cast<std::size_t>(con.columns) * con.rows;
    con.cellBytes.assign(cells, ' ');
    con.cellColours.assign(cells, con.TextColour);
    return con;
}

Console MakeConsole(int columns, int rows, std::unique_ptr<platform::FrameDisplay> display) {
    Console con = MakeConsole(columns, rows);
    if (display) {
        con.frames.display = std::move(display);
        StartFrames(con.frames, CellsOf(con));
    }
    return con;
}

Console MakeConsole(int columns, int rows, std::unique_ptr<platform::PlainLines> lines) {
    Console con = MakeConsole(columns, rows);
    con.lines = std::move(lines);
    return con;
}

Console::~Console() {
    // The last frame: what the display lacks of the model, before the display is given
    // back and the run's last words come below it. Plain lines end themselves.
    if (!DrawsFrames(*this))
        return;
    try {
        ShowScreenNow(*this);
    } catch (const std::bad_alloc&) {
        // No memory left for the frame: the display keeps the last one.
    }
}

void ShowScreenNow(Console& con) {
    if (DrawsFrames(con)) {
        if (con.frames.pace.pending)
            SendFrame(con.frames, CellsOf(con));
    } else if (con.lines) {
        con.lines->Flush();
    }
}

Cell CellAt(const Console& con, int column, int row) {
    const std::size_t at = RowStart(con, row) + static_cast<std::size_t>(column - 1);
    return Cell{con.cellBytes[at], con.cellColours[at]};
}

void WriteCharacters(Console& con, const Text& text) {
    WriteBytes(con, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    if (DrawsFrames(con))
        ShowWhenDue(con);
}

void ClearScreen(Console& con) {
    std::fill(con.cellBytes.begin(), con.cellBytes.end(), ' ');
    std::fill(con.cellColours.begin(), con.cellColours.end(), con.TextColour);
    con.topRow = 0;
    con.cursorColumn = 1;
    con.cursorRow = 1;
    // Plain lines show no clear.
    if (DrawsFrames(con)) {
        // Everything before the clear is gone: the frame clears the display and sends
        // what was written since.
        FramePace& pace = con.frames.pace;
        std::fill(pace.firstChanged.begin(), pace.firstChanged.end(), con.columns + 1);
        std::fill(pace.lastChanged.begin(), pace.lastChanged.end(), 0);
        pace.scrolls = 0;
        pace.cleared = true;
        pace.clearColour = con.TextColour;
        pace.pending = true;
    }
    ShowPrinted(con);
}

void PrintText(Console& con, const Text& text) {
    PrintBytes(con, text.data(), text.size());
    if (DrawsFrames(con))
        ShowWhenDue(con);
}

void PrintNumber(Console& con, int number) {
    const NumberDigits digits = FormatNumber(number);
    PrintBytes(con, digits.bytes, digits.length);
    if (DrawsFrames(con))
        ShowWhenDue(con);
}

void EndLine(Console& con) {
    NextRow(con);
    if (con.lines)
        con.lines->EndLine();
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
    ShowWritten(con, column, cells, length);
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
    if (con.lines)
        con.lines->Flush();
    if (!DrawsFrames(con))
        return;
    SendFrame(con.frames, CellsOf(con));
    platform::FrameDisplay& display = *con.frames.display;
    display.Cursor(con.cursorColumn, con.cursorRow);
    display.CursorVisible(true);
    display.Flush();
}

void TakeDisplayBack(Console& con) {
    if (con.lines)
        con.lines->Flush();
    if (!DrawsFrames(con))
        return;
    platform::FrameDisplay& display = *con.frames.display;
    display.TakeBack();
    ForgetShownRows(con.frames);
    display.Cursor(con.cursorColumn, con.cursorRow);
    display.CursorVisible(false);
    // The cursor hidden now, not with the next frame, which may be a while away.
    display.Flush();
}

void ShowWaitLine(Console& con, const Text& text) {
    if (!DrawsFrames(con))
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
        NoteChanged(con.frames.pace, StoredRow(con, con.waitRow), 1, written);
    con.waitLength = static_cast<int>(length);
    SendFrame(con.frames, CellsOf(con));
}

void RemoveWaitLine(Console& con) {
    if (con.waitRow == 0)
        return;
    const std::size_t first = RowStart(con, con.waitRow);
    std::copy(con.waitRowBytes.begin(), con.waitRowBytes.end(), con.cellBytes.begin() + first);
    std::copy(con.waitRowColours.begin(), con.waitRowColours.end(),
              con.cellColours.begin() + first);
    NoteChanged(con.frames.pace, StoredRow(con, con.waitRow), 1, con.columns);
    con.waitRow = 0;
    con.waitLength = 0;
}

}  // namespace areaflag
