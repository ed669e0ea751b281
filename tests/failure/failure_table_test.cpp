// The failure numbers of the program and the table of them in its manual page must agree:
// a number the program can end with is explained there, and the page names no other.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "failure/failure.h"

namespace areaflag::testing {
namespace {

std::string ReadSource(const std::string& relative) {
    std::ifstream in(std::string(AREAFLAG_SOURCE_DIR) + "/" + relative, std::ios::binary);
    EXPECT_TRUE(in.good()) << relative;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The values of `enum class FailureNumber`, as the header writes them.
std::set<int> EnumNumbers() {
    const std::string header = ReadSource("src/failure/failure.h");
    const std::size_t begin = header.find("enum class FailureNumber");
    const std::size_t end = header.find("};", begin);
    EXPECT_NE(begin, std::string::npos);
    const std::string body = header.substr(begin, end - begin);
    std::set<int> numbers;
    const std::regex entry(R"((\w+) = (\d+),)");
    for (std::sregex_iterator it(body.begin(), body.end(), entry), last; it != last; ++it)
        numbers.insert(std::stoi((*it)[2]));
    return numbers;
}

// The numbers that open a row of a table (.TS to .TE) in the DIAGNOSTICS section.
std::set<int> ManualNumbers() {
    const std::string page = ReadSource("doc/areaflag.1");
    std::size_t section = page.find(".SH DIAGNOSTICS");
    if (section == std::string::npos)
        section = page.find(".SH FAILURE NUMBERS");
    EXPECT_NE(section, std::string::npos) << "areaflag.1 has no DIAGNOSTICS section";
    const std::size_t next = page.find("\n.SH ", section + 1);
    const std::string diagnostics = page.substr(section, next - section);
    std::set<int> numbers;
    bool inTable = false;
    std::size_t at = 0;
    while (at < diagnostics.size()) {
        const std::size_t eol = diagnostics.find('\n', at);
        const std::string line = diagnostics.substr(at, eol - at);
        at = eol == std::string::npos ? diagnostics.size() : eol + 1;
        if (line.rfind(".TS", 0) == 0)
            inTable = true;
        else if (line.rfind(".TE", 0) == 0)
            inTable = false;
        std::smatch row;
        if (inTable && std::regex_search(line, row, std::regex(R"(^(\d+)\t)")))
            numbers.insert(std::stoi(row[1]));
    }
    return numbers;
}

TEST(FailureTable, ManualPageListsExactlyTheFailureNumbersTheProgramHas) {
    const std::set<int> program = EnumNumbers();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(ManualNumbers(), program);
    // The header is what the code uses: spot-check that the text read is the enum itself.
    EXPECT_EQ(program.count(ExitStatusFor(FailureNumber::DiskFull)), 1u);
    EXPECT_EQ(program.count(ExitStatusFor(FailureNumber::BadEnvironment)), 1u);
}

}  // namespace
}  // namespace areaflag::testing
