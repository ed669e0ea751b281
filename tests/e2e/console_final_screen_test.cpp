// The final screen of whole runs, cell for cell: every character, every colour and the
// cursor, read back through libvterm, against the screens kept in tests/e2e/final_screens
// (made by the program when it still sent every change to the terminal as it came). A run
// of each kind: complete, each failure report and message, interpreter output, a report
// on the bottom row after a scroll, a window as wide as the report, 40 x 4, 1024 x 1024.
//
// AREAFLAG_RECORD_SCREENS=DIR writes the screens into DIR instead of comparing them.
//
// The board lies under a directory of a fixed length, whose name the kept screens hold as
// "/tmp/areaflag-screens-XXXXXX", so that the last words wrap as they did when they were
// kept.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

#include "e2e/board_fixture.h"

namespace areaflag::testing {
namespace {

constexpr char BoardPlaceholder[] = "/tmp/areaflag-screens-XXXXXX";

// The number of characters (UTF-8 code points) of a row.
std::size_t Characters(const std::string& row) {
    std::size_t count = 0;
    for (const char byte : row)
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

class ConsoleFinalScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = BoardPlaceholder;
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        drive_ = pattern;
        ::chmod(drive_.c_str(), 0755);
        board_ = drive_ + "/BBS";
        mwork_ = board_ + "/MWORK";
        ::mkdir(board_.c_str(), 0755);
        ::mkdir(mwork_.c_str(), 0755);
        WriteFile(mwork_ + "/FAREA.DAT", RandomRecords(1200, 25));
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(drive_, ignored);
    }

    SessionOptions Options(const std::string& config, int columns, int rows) const {
        WriteFile(drive_ + "/RUN.CFG", config);
        SessionOptions options;
        options.argv = {AREAFLAG_BIN, "C:\\RUN.CFG"};
        options.environment["AREAFLAG_DRIVE_C"] = drive_;
        options.environment["COMSPEC"] = std::string(AREAFLAG_CMD_BIN);
        options.environment["TERM"] = "xterm";
        options.environment["LANG"] = "C.UTF-8";
        options.environment["LC_ALL"] = std::nullopt;
        options.columns = columns;
        options.rows = rows;
        options.timeout = std::chrono::milliseconds(60000);
        return options;
    }

    // The screen as kept: its size, the cursor, each row's characters (the board's
    // directory as the placeholder) and each row's colours, run by run.
    std::string ScreenOf(const TerminalSession& s, int columns, int rows) const {
        std::string cells;
        for (int row = 1; row <= rows; ++row) {
            std::string text = s.Row(row);
            text.append(static_cast<std::size_t>(columns) - Characters(text), ' ');
            cells += text;
        }
        // A name wrapped over two rows is still one run of characters here.
        for (std::size_t at = cells.find(drive_); at != std::string::npos;
             at = cells.find(drive_, at))
            cells.replace(at, drive_.size(), BoardPlaceholder);
        std::ostringstream out;
        out << "size " << columns << "x" << rows << "\n";
        out << "cursor " << s.CursorColumn() << " " << s.CursorRow() << " "
            << (s.CursorVisible() ? "shown" : "hidden") << "\n";
        std::size_t at = 0;
        for (int row = 1; row <= rows; ++row) {
            // Rows are cut by characters: a glyph may take several bytes.
            std::size_t end = at;
            for (int column = 0; column < columns && end < cells.size(); ++column) {
                ++end;
                while (end < cells.size() &&
                       (static_cast<unsigned char>(cells[end]) & 0xC0) == 0x80)
                    ++end;
            }
            std::string text = cells.substr(at, end - at);
            text.erase(text.find_last_not_of(' ') + 1);
            out << "|" << text << "\n";
            at = end;
        }
        for (int row = 1; row <= rows; ++row) {
            out << "colours";
            CellColour last = s.ColourAt(1, row);
            int run = 0;
            for (int column = 1; column <= columns + 1; ++column) {
                const CellColour colour =
                    column <= columns ? s.ColourAt(column, row) : CellColour{-9, -9};
                if (column <= columns && colour.foreground == last.foreground &&
                    colour.background == last.background) {
                    ++run;
                    continue;
                }
                out << " " << last.foreground << "/" << last.background << "*" << run;
                last = colour;
                run = 1;
            }
            out << "\n";
        }
        return out.str();
    }

    std::string drive_, board_, mwork_;
};

struct Case {
    const char* name;  // the kept screen's file name, without ".screen"
    std::string config;
    int columns = 80;
    int rows = 25;
    std::function<void(SessionOptions&)> adjust = [](SessionOptions&) {};
};

TEST_F(ConsoleFinalScreenTest, EveryRunEndsOnTheScreenItAlwaysEndedOn) {
    const std::string chatty = drive_ + "/chatty-interpreter";
    // Twelve lines of its own, wider than a progress line, then the real copy.
    WriteFile(chatty,
              "#!/bin/sh\ni=1\nwhile [ $i -le 12 ]; do echo \"interpreter line $i: "
              "==================================================\"; i=$((i+1)); "
              "done\nexec \"" AREAFLAG_CMD_BIN "\" \"$@\"\n",
              true);
    const std::string talkative = drive_ + "/talkative-interpreter";
    // Thirty lines and no copy: the backup fails after the screen has scrolled.
    WriteFile(talkative,
              "#!/bin/sh\ni=1\nwhile [ $i -le 30 ]; do echo \"no copy, line $i\"; i=$((i+1)); "
              "done\nexit 0\n",
              true);
    const auto comspec = [](std::string value) {
        return [value](SessionOptions& o) { o.environment["COMSPEC"] = value; };
    };
    const auto noComspec = [](SessionOptions& o) { o.environment["COMSPEC"] = std::nullopt; };
    const std::string range = ConfigText({"C:\\BBS", "on", "5", "7"});
    const Case cases[] = {
        {"complete", range},
        {"complete-scrolled", ConfigText({"C:\\BBS", "on", "1", "100"})},
        {"complete-40x4", ConfigText({"C:\\BBS", "off", "1", "30"}), 40, 4},
        {"complete-1024x1024", ConfigText({"C:\\BBS", "on", "1", "46"}), 1024, 1024},
        {"complete-1024x1024-scrolled", ConfigText({"C:\\BBS", "on", "1", "1100"}), 1024, 1024},
        {"interpreter-output", ConfigText({"C:\\BBS", "on", "1", "3"}), 80, 25, comspec(chatty)},
        {"interpreter-output-scrolled", ConfigText({"C:\\BBS", "on", "1", "40"}), 80, 25,
         comspec(chatty)},
        {"failure-53-at-1", range, 80, 25, [](SessionOptions& o) { o.argv[1] = "C:\\NONE.CFG"; }},
        {"failure-64-at-1", range, 80, 25, [](SessionOptions& o) { o.argv[1] = "C:\\R*.CFG"; }},
        {"failure-62-at-2", "C:\\BBS\r\n"},
        {"failure-62-at-5", "C:\\BBS\r\non\r\n5\r\n"},
        {"failure-76-at-65539", ConfigText({"C:\\NOBBS", "on", "5", "7"})},
        {"failure-5-at-7", range, 80, 25, noComspec},
        {"failure-53-at-7", range, 80, 25, comspec("/nonexistent/command")},
        {"message-no-name", range, 80, 25, [](SessionOptions& o) { o.argv.resize(1); }},
        {"message-line-2", ConfigText({"C:\\BBS", "maybe", "5", "7"})},
        {"message-line-3", ConfigText({"C:\\BBS", "on", "0", "7"})},
        {"message-line-4", ConfigText({"C:\\BBS", "on", "5", "700"})},
        {"message-beginning-higher", ConfigText({"C:\\BBS", "on", "7", "5"})},
        {"message-backup-failed", range, 80, 25, comspec("/bin/false")},
        {"message-backup-failed-after-scroll", range, 80, 25, comspec(talkative)},
        {"report-on-bottom-row-40x4", range, 40, 4, noComspec},
        {"message-on-bottom-row-40x4", ConfigText({"C:\\BBS", "on", "5", "700"}), 40, 4},
        // "Error 5 at pgm-ctr: 7" and "Invalid configuration file - Line 2!" fill their row.
        {"report-as-wide-as-the-window", range, 21, 25, noComspec},
        {"message-as-wide-as-the-window", ConfigText({"C:\\BBS", "maybe", "5", "7"}), 36, 25},
    };
    const char* record = std::getenv("AREAFLAG_RECORD_SCREENS");
    const std::string kept = std::string(AREAFLAG_SOURCE_DIR) + "/tests/e2e/final_screens/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(mwork_ + "/FAREA.DAT", RandomRecords(1200, 25));
        ::unlink((mwork_ + "/FAREA.001").c_str());
        SessionOptions options = Options(c.config, c.columns, c.rows);
        c.adjust(options);
        TerminalSession s(std::move(options));
        ASSERT_TRUE(s.Start());
        const ExitResult result = s.Wait();
        ASSERT_TRUE(result.exited) << "timed out or killed";
        const std::string screen = ScreenOf(s, c.columns, c.rows);
        const std::string file = std::string(c.name) + ".screen";
        if (record != nullptr) {
            WriteFile(std::string(record) + "/" + file, screen);
            continue;
        }
        const std::optional<std::string> expected = ReadWholeFile(kept + file);
        ASSERT_TRUE(expected.has_value()) << "no kept screen " << kept + file;
        EXPECT_EQ(screen, *expected);
    }
}

}  // namespace
}  // namespace areaflag::testing
