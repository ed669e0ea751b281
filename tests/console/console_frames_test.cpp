// The pace of the frames on a display that takes them, in real time: none in a run's first
// half second, then at most four a second; after a frame that took long to write none for
// four times as long; none while the display is still sending the last one; whatever the
// pace, the display ends showing the model.
#include <time.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"

namespace areaflag {
namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A display that takes frames, keeps the cells it is sent and the moments of its frames
// (one flush each, in milliseconds since `start`). Each flush takes `flushMilliseconds`,
// as a write to a slow line does; until `sendingUntil` it says it is still sending, as a
// serial line with a full output queue does.
class FramedDouble final : public platform::FrameDisplay {
  public:
    FramedDouble(int columns, int rows, Clock::time_point start, int flushMilliseconds,
                 double sendingUntil, std::vector<double>& frames, std::string& cells)
        : columns_(columns),
          start_(start),
          flush_(flushMilliseconds),
          sendingUntil_(sendingUntil),
          frames_(frames),
          cells_(cells) {
        cells_.assign(static_cast<std::size_t>(columns * rows), '?');
    }
    void Write(int column, int row, const unsigned char* bytes, std::size_t count,
               std::uint8_t) override {
        for (std::size_t i = 0; i < count; ++i)
            cells_[At(column + static_cast<int>(i), row)] = static_cast<char>(bytes[i]);
    }
    void ScrollRows(int count, std::uint8_t) override {
        const std::size_t cells =
            static_cast<std::size_t>(count) * static_cast<std::size_t>(columns_);
        cells_.erase(0, cells);
        cells_.append(cells, ' ');
    }
    void Clear(std::uint8_t) override { cells_.assign(cells_.size(), ' '); }
    void Cursor(int, int) override {}
    void CursorVisible(bool) override {}
    void Flush() override {
        frames_.push_back(MillisecondsSince(start_));
        timespec pause{0, flush_ * 1000000L};
        while (nanosleep(&pause, &pause) != 0) {
        }
    }
    bool StillSending() override { return MillisecondsSince(start_) < sendingUntil_; }

  private:
    std::size_t At(int column, int row) const {
        return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(column - 1);
    }
    int columns_;
    Clock::time_point start_;
    long flush_;
    double sendingUntil_;
    std::vector<double>& frames_;
    std::string& cells_;
};

TEST(ConsoleFramesTest, FramesComeAtAProgressDisplaysPace) {
    struct Case {
        const char* what;
        double runMilliseconds;  // lines printed for this long, as a run's loop prints them
        int flushMilliseconds;
        double sendingUntil;
        double firstAfter;  // no frame of the loop before this
        double leastGap;    // between the starts of two frames of the loop
        int leastFrames;    // of the loop, without the last one at the end
    };
    const Case cases[] = {
        {"a short run", 300, 0, 0, 500, 250, 0},
        {"a fast display", 1300, 0, 0, 500, 250, 2},
        {"a slow write", 1600, 100, 0, 500, 500, 1},
        {"a line still sending", 1300, 0, 900, 900, 250, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> frames;
        std::string shown;
        std::string model;
        int lines = 0;
        const auto start = Clock::now();
        {
            Console con =
                MakeConsole(40, 6,
                            std::make_unique<FramedDouble>(40, 6, start, c.flushMilliseconds,
                                                           c.sendingUntil, frames, shown));
            while (MillisecondsSince(start) < c.runMilliseconds)
                PrintLineWithNumber(con, "Processing File Area #", ++lines);
            for (int row = 1; row <= con.rows; ++row)
                for (int column = 1; column <= con.columns; ++column)
                    model += static_cast<char>(CellAt(con, column, row).byte);
        }
        ASSERT_FALSE(frames.empty()) << "no frame at the end";
        // The last frame is the one at the end, whatever the pace.
        const std::vector<double> loop(frames.begin(), frames.end() - 1);
        EXPECT_GE(static_cast<int>(loop.size()), c.leastFrames) << lines << " lines";
        // The loop's frames come at most as fast as the pace lets them.
        const int most = static_cast<int>((c.runMilliseconds - c.firstAfter) / c.leastGap) + 1;
        EXPECT_LE(static_cast<int>(loop.size()), std::max(most, 0));
        for (std::size_t i = 0; i < loop.size(); ++i) {
            if (i == 0)
                EXPECT_GE(loop[i], c.firstAfter);
            else
                EXPECT_GE(loop[i] - loop[i - 1], c.leastGap - 1) << "frame " << i;
        }
        EXPECT_EQ(shown, model);
    }
}

}  // namespace
}  // namespace areaflag
