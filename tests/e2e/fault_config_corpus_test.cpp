// The configuration reader's fuzz corpus, each file run as the configuration of a whole
// areaflag run against a board of 12 areas: every run ends with one of the program's own
// messages, a failure report or a complete run, and the data file changes at most in bit 4
// of the areas the run processed, only once the backup is in place.
#include <algorithm>
#include <filesystem>
#include <regex>

#include <gtest/gtest.h>

#include "e2e/board_fixture.h"
#include "e2e/fault_support.h"

namespace areaflag::testing {
namespace {

const std::string CorpusDirectory = AREAFLAG_SOURCE_DIR "/fuzz/corpus/run_config";
const std::string BackingUp = "Backing up FAREA.DAT to FAREA.001";

bool IsOwnMessage(const std::string& row) {
    static const std::string messages[] = {
        "Invalid configuration file name!",
        "Invalid configuration file - Line 2!",
        "Invalid configuration file - Line 3!",
        "Invalid configuration file - Line 4!",
        "The beginning file area can't be higher than the ending!",
    };
    return std::find(std::begin(messages), std::end(messages), row) != std::end(messages);
}

std::vector<std::filesystem::path> CorpusFiles() {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(CorpusDirectory, error)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class FaultConfigCorpusTest : public BoardTest {};

TEST_F(FaultConfigCorpusTest, EachConfigurationEndsInAKnownWayAndChangesOnlyWhatItProcessed) {
    const std::vector<std::filesystem::path> files = CorpusFiles();
    ASSERT_FALSE(files.empty()) << "no configurations in " << CorpusDirectory;
    const std::string before = RandomRecords(12) + std::string(100, '\x5A');
    const std::regex report("Error (\\d+) at pgm-ctr: \\d+");

    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::optional<std::string> config = ReadWholeFile(file.string());
        ASSERT_TRUE(config.has_value());
        WriteData(before);
        ::unlink(backupFile_.c_str());

        const RunOutcome run = RunConfig(*config);
        ASSERT_TRUE(run.exit.exited) << "did not end by itself: " << run.raw;
        const std::vector<std::string> rows = UsedRows(run);
        const std::vector<int> areas = ProgressAreas(rows);
        const int status = run.exit.status;
        std::smatch match;

        // How the run ended: its own message, a failure report, or the whole range done.
        if (status == 0) {
            ASSERT_FALSE(areas.empty()) << "a complete run without an area";
            EXPECT_EQ(rows.size(), 3u + areas.size());
            EXPECT_EQ(rows.front(), BackingUp);
        } else if (status == 1) {
            ASSERT_FALSE(rows.empty());
            const bool backupFailed = rows.front() == BackingUp &&
                                      rows.back() == "Backup of FAREA.DAT to FAREA.001 failed!";
            EXPECT_TRUE(backupFailed || (rows.size() == 1 && IsOwnMessage(rows.front())))
                << "not a message of the program's own:\n"
                << ::testing::PrintToString(rows);
        } else {
            ASSERT_FALSE(rows.empty());
            EXPECT_TRUE(std::regex_match(rows.back(), match, report) &&
                        std::stoi(match[1]) == status)
                << "exit status " << status << " with the last row \"" << rows.back() << "\"";
        }

        // What it did to the data file.
        const std::optional<std::string> backup = Backup();
        if (!backup.has_value()) {
            EXPECT_TRUE(areas.empty()) << "the loop ran without a backup";
            EXPECT_EQ(FirstDifference(Data(), before), "");
            continue;
        }
        EXPECT_EQ(*backup, before) << "the backup is not the data file as it was";
        if (areas.empty()) {
            EXPECT_EQ(FirstDifference(Data(), before), "");
            continue;
        }
        // The progress lines are the range, in ascending order, each area once.
        for (std::size_t i = 1; i < areas.size(); ++i)
            EXPECT_EQ(areas[i], areas[i - 1] + 1);
        const int first = areas.front();
        const int last = areas.back();
        const std::string data = Data();
        EXPECT_EQ(BreachOfBit4Rule(data, before, first, last), "");
        // All of one kind: set throughout, or cleared throughout; a failure in a pass may
        // leave that pass's area undone.
        bool matched = false;
        for (const bool on : {true, false}) {
            matched = matched || data == WithBit4(before, first, last, on) ||
                      (status != 0 && data == WithBit4(before, first, last - 1, on));
        }
        EXPECT_TRUE(matched) << "areas " << first << " to " << last << " not all set or cleared";
    }
}

}  // namespace
}  // namespace areaflag::testing
