// The manual page, the README and the Windows README.txt explain every failure number a
// run can end with, and every number of the table is raised somewhere; README.txt names
// the locations and the messages the README names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "failure/failure_table.h"

namespace areaflag::testing {
namespace {

using Numbers = std::set<int>;

std::string ReadSource(const std::string& relative) {
    std::ifstream file(std::string(AREAFLAG_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Every number a failure report can show: the failure table's.
Numbers RaisedNumbers() {
    Numbers numbers;
    for (const FailureNumber number : AllFailureNumbers)
        numbers.insert(ExitStatusFor(number));
    return numbers;
}

// The program's sources below `folder`, as one text each.
std::vector<std::pair<std::string, std::string>> SourcesUnder(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> sources;
    const std::filesystem::path top = std::filesystem::path(AREAFLAG_SOURCE_DIR) / folder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h"))
            sources.emplace_back(
                entry.path().string(),
                ReadSource(std::filesystem::relative(entry.path(), AREAFLAG_SOURCE_DIR).string()));
    }
    return sources;
}

bool AnyHolds(const std::vector<std::pair<std::string, std::string>>& sources,
              const std::string& text) {
    return std::any_of(sources.begin(), sources.end(), [&](const auto& source) {
        return source.second.find(text) != std::string::npos;
    });
}

TEST(FailureNumbersDoc, EveryNumberOfTheTableIsRaisedSomewhere) {
    // A number is raised by name (RaiseFailure(FailureNumber::...)) outside the table's own
    // layer, or as the number of a kind of refusal that a platform sorts the system's
    // answers into.
    const std::string table = ReadSource("src/failure/failure_table.def");
    ASSERT_FALSE(table.empty());
    const auto raising = SourcesUnder("src/driver");
    auto others = SourcesUnder("src/areastore");
    for (const char* folder : {"src/console", "src/text", "src/messages", "tools"}) {
        for (auto& source : SourcesUnder(folder))
            others.push_back(std::move(source));
    }
    const auto platform = SourcesUnder("src/platform");
    std::map<std::string, std::vector<std::string>> kindsOf;
    const std::regex refusalRow(R"(AREAFLAG_REFUSAL\((\w+), (\w+),)");
    for (std::sregex_iterator row(table.begin(), table.end(), refusalRow), end; row != end; ++row) {
        if ((*row)[1] != "None")
            kindsOf[(*row)[2]].push_back((*row)[1]);
    }
    const std::regex failureRow(R"(AREAFLAG_FAILURE\((\w+), (\d+),)");
    int numbers = 0;
    for (std::sregex_iterator row(table.begin(), table.end(), failureRow), end; row != end; ++row) {
        ++numbers;
        const std::string name = (*row)[1];
        bool raised = AnyHolds(raising, "FailureNumber::" + name) ||
                      AnyHolds(others, "FailureNumber::" + name);
        for (const std::string& kind : kindsOf[name])
            raised = raised || AnyHolds(platform, "Refusal::" + kind);
        EXPECT_TRUE(raised) << "nothing raises failure " << (*row)[2] << " (" << name << ")";
    }
    EXPECT_EQ(numbers, static_cast<int>(RaisedNumbers().size()));
}

bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

TEST(FailureNumbersDoc, ManualPageTableHasOneRowPerNumber) {
    const std::string page = ReadSource("doc/areaflag.1");
    ASSERT_FALSE(page.empty()) << "doc/areaflag.1 cannot be read";
    const std::size_t section = page.find("\n.SH DIAGNOSTICS\n");
    ASSERT_NE(section, std::string::npos);
    const std::size_t next = page.find("\n.SH ", section + 1);
    const std::string diagnostics = page.substr(section, next - section);

    // Rows of the section's tables whose first cell is a number alone.
    Numbers listed;
    int tables = 0;
    std::istringstream lines(diagnostics);
    bool inTable = false;
    for (std::string line; std::getline(lines, line);) {
        if (line == ".TS") {
            inTable = true;
            ++tables;
        } else if (line == ".TE") {
            inTable = false;
        } else if (inTable) {
            const std::string first = line.substr(0, line.find('\t'));
            if (line.find('\t') != std::string::npos && AllDigits(first)) {
                EXPECT_TRUE(listed.insert(std::stoi(first)).second) << "two rows for " << first;
            }
        }
    }
    EXPECT_EQ(tables, 1) << "the messages and failure numbers make one table";
    EXPECT_EQ(listed, RaisedNumbers());
}

// What a failure table says of each number: the locations its entry names.
using Entries = std::map<int, std::set<long>>;

// The locations a text names: each number after "at " (any case) or ": ", with the
// numbers that continue it as a list ("at 2, 4 or 5", "at 65545 or 65546", "at 2 to 5",
// "At 10 and 65549").
std::set<long> LocationsIn(const std::string& text) {
    static const std::regex marker("(?:^|[^A-Za-z])[Aa]t ([0-9]+)|: ([0-9]+)");
    static const std::regex more("^(?:, | or | and | to )([0-9]+)");
    std::set<long> locations;
    for (std::sregex_iterator at(text.begin(), text.end(), marker), end; at != end; ++at) {
        const std::smatch& found = *at;
        locations.insert(std::stol(found[1].matched ? found[1].str() : found[2].str()));
        std::string rest =
            text.substr(static_cast<std::size_t>(found.position(0) + found.length(0)));
        for (std::smatch next; std::regex_search(rest, next, more); rest = next.suffix())
            locations.insert(std::stol(next[1].str()));
    }
    return locations;
}

// The README's table: a row per number ("| `Error 62 at pgm-ctr: 3` | ...") and its
// messages' rows ("| `Invalid configuration file - Line 2!` | ...").
struct ReadmeTable {
    Entries entries;
    std::vector<std::string> messages;
};

ReadmeTable ReadmeFailureTable() {
    const std::string readme = ReadSource("README.md");
    const std::size_t section = readme.find("\n## When something goes wrong\n");
    EXPECT_NE(section, std::string::npos);
    ReadmeTable table;
    std::istringstream lines(readme.substr(section, readme.find("\n## ", section + 1) - section));
    const std::string errorRow = "| `Error ";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(errorRow, 0) == 0) {
            const int number = std::stoi(line.substr(errorRow.size()));
            EXPECT_TRUE(table.entries.emplace(number, LocationsIn(line)).second)
                << "two rows for " << number;
        } else if (line.rfind("| `", 0) == 0) {
            table.messages.push_back(line.substr(3, line.find('`', 3) - 3));
        }
    }
    return table;
}

TEST(FailureNumbersDoc, ReadmeTableHasARowPerNumber) {
    const ReadmeTable table = ReadmeFailureTable();
    Numbers listed;
    for (const auto& [number, locations] : table.entries)
        listed.insert(number);
    EXPECT_EQ(listed, RaisedNumbers());
    EXPECT_FALSE(table.messages.empty());
}

// The Windows package's README.txt has its own table, with Windows' advice: an entry that
// begins a line with "Error <n>", its lines below it indented, for every number; each
// names the locations the README's row names, and every message of the README has an
// entry of its own.
TEST(FailureNumbersDoc, WindowsReadmeNamesTheReadmesNumbersAndLocations) {
    const std::string readme = ReadSource("packaging/windows-readme.txt.in");
    ASSERT_FALSE(readme.empty()) << "packaging/windows-readme.txt.in cannot be read";
    const std::size_t table = readme.find("\nWhen something goes wrong\n");
    ASSERT_NE(table, std::string::npos);
    // Each entry's first line and its text, its indented lines joined to it.
    std::vector<std::pair<std::string, std::string>> entryTexts;
    std::istringstream lines(readme.substr(table));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("    ", 0) == 0 && !entryTexts.empty()) {
            std::string& text = entryTexts.back().second;
            text += ' ';
            text.append(line, line.find_first_not_of(' '));
        } else
            entryTexts.emplace_back(line, line);
    }
    Entries entries;
    for (const auto& [first, text] : entryTexts) {
        if (first.rfind("Error ", 0) != 0)
            continue;
        const std::string digits = first.substr(6, first.find_first_not_of("0123456789", 6) - 6);
        ASSERT_TRUE(AllDigits(digits)) << first;
        EXPECT_TRUE(entries.emplace(std::stoi(digits), LocationsIn(text)).second)
            << "two entries for " << digits;
    }
    const ReadmeTable readmeTable = ReadmeFailureTable();
    EXPECT_EQ(entries, readmeTable.entries);
    for (const std::string& message : readmeTable.messages) {
        const bool found =
            std::any_of(entryTexts.begin(), entryTexts.end(), [&](const auto& entry) {
                return entry.first == message || entry.first.rfind(message + " ", 0) == 0;
            });
        EXPECT_TRUE(found) << "README.txt has no entry for " << message;
    }
}

}  // namespace
}  // namespace areaflag::testing
