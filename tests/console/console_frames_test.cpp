// The pace of the frames on a display that takes them, in real time: at most one frame
// every sixtieth of a second, and after a frame that took long to write none for four
// times as long; whatever the pace, the display ends showing the model.
#include <time.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "console/console.h"

namespace areaflag {
namespace {

// A display that takes frames, keeps the cells it is sent and counts its frames (one
// flush each); each flush takes `flushMilliseconds`, as a write to a slow line does.
class FramedDouble final : public platform::ScreenDevice {
  public:
    FramedDouble(int columns, int rows, int flushMilliseconds, int& frames, std::string& cells)
        : columns_(columns), flush_(flushMilliseconds), frames_(frames), cells_(cells) {
        cells_.assign(static_cast<std::size_t>(columns * rows), '?');
    }
    bool TakesFrames() const override { return true; }
    void Write(int column, int row, const unsigned char* bytes, std::size_t count,
               std::uint8_t) override {
        for (std::size_t i = 0; i < count; ++i)
            cells_[At(column + static_cast<int>(i), row)] = static_cast<char>(bytes[i]);
    }
    void Scroll(std::uint8_t) override {
        cells_.erase(0, static_cast<std::size_t>(columns_));
        cells_.append(static_cast<std::size_t>(columns_), ' ');
    }
    void Clear(std::uint8_t) override { cells_.assign(cells_.size(), ' '); }
    void Cursor(int, int) override {}
    void CursorVisible(bool) override {}
    void Flush() override {
        ++frames_;
        timespec pause{0, flush_ * 1000000L};
        while (nanosleep(&pause, &pause) != 0) {
        }
    }

  private:
    std::size_t At(int column, int row) const {
        return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(column - 1);
    }
    int columns_;
    long flush_;
    int& frames_;
    std::string& cells_;
};

TEST(ConsoleFramesTest, FramesComeAtMostSixtyASecondAndNotSoonerThanFourTimesAWrite) {
    struct Case {
        int flushMilliseconds;
        double leastGapMilliseconds;  // between the starts of two frames
    };
    const Case cases[] = {{0, 1000.0 / 60}, {10, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flushMilliseconds);
        int frames = 0;
        std::string shown;
        const auto start = std::chrono::steady_clock::now();
        std::chrono::duration<double, std::milli> elapsed{};
        int lines = 0;
        std::string model;
        {
            Console con = MakeConsole(
                40, 6, std::make_unique<FramedDouble>(40, 6, c.flushMilliseconds, frames, shown));
            ClearScreen(con);
            // Lines for 300 ms, as a run's loop prints them.
            while (elapsed.count() < 300) {
                PrintLineWithNumber(con, "Processing File Area #", ++lines);
                elapsed = std::chrono::steady_clock::now() - start;
            }
            for (int row = 1; row <= con.rows; ++row)
                for (int column = 1; column <= con.columns; ++column)
                    model += static_cast<char>(CellAt(con, column, row).byte);
        }
        // The frames of the loop, and the last one at the end.
        const int most = static_cast<int>(elapsed.count() / c.leastGapMilliseconds) + 2;
        EXPECT_LE(frames, most) << lines << " lines in " << elapsed.count() << " ms";
        EXPECT_GE(frames, 3) << "the display was left without frames while the lines came";
        EXPECT_EQ(shown, model);
    }
}

}  // namespace
}  // namespace areaflag
