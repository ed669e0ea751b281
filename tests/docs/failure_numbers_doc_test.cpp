// The manual page, the README and the Windows README.txt explain every failure number a
// run can end with, and no number that nothing raises.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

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

TEST(FailureNumbersDoc, ReadmeTableHasARowPerNumber) {
    const std::string readme = ReadSource("README.md");
    ASSERT_FALSE(readme.empty()) << "README.md cannot be read";
    // Rows such as "| `Error 62 at pgm-ctr: 3` | ...".
    Numbers listed;
    const std::string rowStart = "\n| `Error ";
    for (std::size_t at = readme.find(rowStart); at != std::string::npos;
         at = readme.find(rowStart, at + 1)) {
        const std::size_t digits = at + rowStart.size();
        const std::size_t end = readme.find_first_not_of("0123456789", digits);
        const std::string number = readme.substr(digits, end - digits);
        ASSERT_TRUE(AllDigits(number)) << readme.substr(at + 1, 40);
        EXPECT_TRUE(listed.insert(std::stoi(number)).second) << "two rows for " << number;
    }
    EXPECT_EQ(listed, RaisedNumbers());
}

// The Windows package's README.txt has its own table, with Windows' advice: an entry that
// begins a line with "Error <n>" for every number.
TEST(FailureNumbersDoc, WindowsReadmeHasAnEntryPerNumber) {
    const std::string readme = ReadSource("packaging/windows-readme.txt.in");
    ASSERT_FALSE(readme.empty()) << "packaging/windows-readme.txt.in cannot be read";
    Numbers listed;
    const std::string entryStart = "\nError ";
    for (std::size_t at = readme.find(entryStart); at != std::string::npos;
         at = readme.find(entryStart, at + 1)) {
        const std::size_t digits = at + entryStart.size();
        const std::size_t end = readme.find_first_not_of("0123456789", digits);
        const std::string number = readme.substr(digits, end - digits);
        ASSERT_TRUE(AllDigits(number)) << readme.substr(at + 1, 40);
        EXPECT_TRUE(listed.insert(std::stoi(number)).second) << "two entries for " << number;
    }
    EXPECT_EQ(listed, RaisedNumbers());
}

}  // namespace
}  // namespace areaflag::testing
