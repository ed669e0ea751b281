// The screen device on a real console (where the test has one) and as plain lines on
// standard error (in a helper whose standard error is no console).
#include "platform/display.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/console_screen.h"
#include "platform/win32/unique_handle.h"
#include "win_test_support.h"

namespace areaflag::platform {
namespace {

using areaflag::testing::HelperProgram;
using areaflag::testing::ReadBytes;

class WinPlainLinesTest : public areaflag::testing::WinDirectoryTest {};

TEST_F(WinPlainLinesTest, StandardErrorThatIsNoConsoleGetsTheTextAsLines) {
    // Without any console, and with the console but standard error sent to a file (where
    // the test has a console for the child to inherit): the same plain lines, in the file.
    struct Case {
        const char* what;
        DWORD creationFlags;
    };
    const Case cases[] = {
        {"without a console", DETACHED_PROCESS},
        {"with the console, standard error a file", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string errors = Path("stderr.txt");
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        const HANDLE file = ::CreateFileA(errors.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = nullptr;
        startup.hStdError = file;
        std::string line = "\"" + HelperProgram() + "\" screen";
        PROCESS_INFORMATION child{};
        ASSERT_TRUE(::CreateProcessA(HelperProgram().c_str(), line.data(), nullptr, nullptr, TRUE,
                                     c.creationFlags, nullptr, nullptr, &startup, &child));
        ::CloseHandle(file);
        ASSERT_EQ(::WaitForSingleObject(child.hProcess, 20000), WAIT_OBJECT_0);
        DWORD code = 1;
        ::GetExitCodeProcess(child.hProcess, &code);
        ::CloseHandle(child.hProcess);
        ::CloseHandle(child.hThread);
        EXPECT_EQ(code, 0u);
        // Text as printed, control bytes included; CR LF per line end; the open last line
        // ended at the close.
        const std::string expected = std::string("Backing up FAREA.DAT to FAREA.001\r\n") +
                                     "tab\tcr\rnul" + std::string(1, '\0') + "\xB0\r\nError 53\r\n";
        const areaflag::testing::Bytes bytes = ReadBytes(errors);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
    }
}

// The console tests need a console: the Wine test script runs them in a pseudo-terminal,
// where Wine gives the program one.
class WinConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        out_ =
            ::CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (out_ == INVALID_HANDLE_VALUE || !::GetConsoleScreenBufferInfo(out_, &info))
            GTEST_SKIP() << "the test runs without a console";
        window_ = info.srWindow;
        ::GetConsoleCursorInfo(out_, &cursorBefore_);
        // A cursor shape of our own, to see that it comes back.
        CONSOLE_CURSOR_INFO shape{67, TRUE};
        ::SetConsoleCursorInfo(out_, &shape);
        // The console device itself: which device a run gets depends on its standard
        // error, which the test script sends to a log.
        screen_ =
            ConsoleScreen::Open(UniqueHandle(::CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                                           FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                           nullptr, OPEN_EXISTING, 0, nullptr)),
                                start_);
        ASSERT_TRUE(screen_ != nullptr) << "no console device";
    }
    void TearDown() override {
        if (out_ == INVALID_HANDLE_VALUE)
            return;
        screen_.reset();
        ::SetConsoleCursorInfo(out_, &cursorBefore_);
        ::CloseHandle(out_);
    }

    // The window's row (1-based) as characters and as colours.
    std::string Row(int row) const {
        std::string text(static_cast<std::size_t>(start_.columns), '\0');
        DWORD got = 0;
        ::ReadConsoleOutputCharacterA(out_, text.data(), static_cast<DWORD>(text.size()),
                                      Cell(1, row), &got);
        return text;
    }
    std::vector<WORD> Colours(int row) const {
        std::vector<WORD> colours(static_cast<std::size_t>(start_.columns));
        DWORD got = 0;
        ::ReadConsoleOutputAttribute(out_, colours.data(), static_cast<DWORD>(colours.size()),
                                     Cell(1, row), &got);
        return colours;
    }
    COORD Cell(int column, int row) const {
        return COORD{static_cast<SHORT>(window_.Left + column - 1),
                     static_cast<SHORT>(window_.Top + row - 1)};
    }
    void Write(int column, int row, const std::string& text, std::uint8_t colour) {
        screen_->Write(column, row, reinterpret_cast<const unsigned char*>(text.data()),
                       text.size(), colour);
    }
    std::string Blanks(std::size_t count) const { return std::string(count, ' '); }

    HANDLE out_ = INVALID_HANDLE_VALUE;
    SMALL_RECT window_{};
    CONSOLE_CURSOR_INFO cursorBefore_{};
    ScreenStart start_;
    std::unique_ptr<FrameDisplay> screen_;
};

TEST_F(WinConsoleTest, WindowIsTheVisiblePartOfTheBuffer) {
    EXPECT_EQ(start_.columns, window_.Right - window_.Left + 1);
    EXPECT_EQ(start_.rows, window_.Bottom - window_.Top + 1);
    EXPECT_GE(start_.cursorColumn, 1);
    EXPECT_LE(start_.cursorColumn, start_.columns);
    EXPECT_GE(start_.cursorRow, 1);
    EXPECT_LE(start_.cursorRow, start_.rows);
}

TEST_F(WinConsoleTest, CellsGetTheBytesAsTheyAreWithTheirColour) {
    screen_->Clear(0x1E);
    EXPECT_EQ(Row(1), Blanks(static_cast<std::size_t>(start_.columns)));
    EXPECT_EQ(Colours(start_.rows),
              std::vector<WORD>(static_cast<std::size_t>(start_.columns), 0x1E));
    const std::string bytes = std::string("A\r\n\t\a", 5) + std::string(1, '\0') + "\x01\xB0\xDB";
    Write(3, 2, bytes, 7);
    const std::string row = Row(2);
    EXPECT_EQ(row.substr(0, 2), "  ");
    EXPECT_EQ(row.substr(2, bytes.size()), bytes);
    const std::vector<WORD> colours = Colours(2);
    EXPECT_EQ(colours[1], 0x1E);
    EXPECT_EQ(colours[2], 7);
    EXPECT_EQ(colours[2 + bytes.size() - 1], 7);
    EXPECT_EQ(colours[2 + bytes.size()], 0x1E);
}

TEST_F(WinConsoleTest, WriteNeverRunsPastTheRowsEnd) {
    screen_->Clear(7);
    const auto width = static_cast<std::size_t>(start_.columns);
    Write(start_.columns - 2, 1, "WXYZ", 7);
    EXPECT_EQ(Row(1), Blanks(width - 3) + "WXY");
    EXPECT_EQ(Row(2), Blanks(width));
}

TEST_F(WinConsoleTest, ScrollMovesTheRowsUpAndBlanksTheBottom) {
    // One row and several at once, as frames scroll them.
    for (const int count : {1, 3}) {
        SCOPED_TRACE(count);
        screen_->Clear(7);
        Write(1, 1, "first", 7);
        Write(1, 1 + count, "second", 7);
        Write(1, start_.rows, "last", 0x4F);
        screen_->ScrollRows(count, 0x1E);
        const auto width = static_cast<std::size_t>(start_.columns);
        EXPECT_EQ(Row(1), "second" + Blanks(width - 6));
        EXPECT_EQ(Row(start_.rows - count), "last" + Blanks(width - 4));
        EXPECT_EQ(Colours(start_.rows - count)[0], 0x4F);
        for (int row = start_.rows - count + 1; row <= start_.rows; ++row) {
            EXPECT_EQ(Row(row), Blanks(width));
            EXPECT_EQ(Colours(row), std::vector<WORD>(width, 0x1E));
        }
    }
}

TEST_F(WinConsoleTest, CursorIsHiddenMovedAndGivenBackWithItsShape) {
    CONSOLE_CURSOR_INFO cursor{};
    ::GetConsoleCursorInfo(out_, &cursor);
    EXPECT_FALSE(cursor.bVisible);

    screen_->Cursor(5, 3);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(out_, &info);
    EXPECT_EQ(info.dwCursorPosition.X, window_.Left + 4);
    EXPECT_EQ(info.dwCursorPosition.Y, window_.Top + 2);

    screen_->CursorVisible(true);
    ::GetConsoleCursorInfo(out_, &cursor);
    EXPECT_TRUE(cursor.bVisible);
    EXPECT_EQ(cursor.dwSize, 67u);
    screen_->CursorVisible(false);

    screen_.reset();
    ::GetConsoleCursorInfo(out_, &cursor);
    EXPECT_TRUE(cursor.bVisible);
    EXPECT_EQ(cursor.dwSize, 67u);
}

}  // namespace
}  // namespace areaflag::platform
