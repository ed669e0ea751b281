#pragma once

// Runs of areaflag-list on a board made by BoardTest: without a terminal (standard output
// and standard error captured apart), or in a pseudo-terminal when a test is about what
// reaches a terminal. Records are made byte by byte at the offsets of the record layout,
// on a background of random bytes, so that the tool's reading is checked against the
// layout and not against itself.
#include <cstdint>
#include <string>
#include <vector>

#include "e2e/board_fixture.h"

namespace areaflag::testing {

constexpr std::size_t ShortTextWidth = 41;

// Puts a ShortText value (at most 40 bytes), its NUL and blanks into record `area`.
inline void PutShortText(std::string& data, int area, const std::string& text) {
    std::string field = text + '\0';
    field.resize(ShortTextWidth, ' ');
    data.replace(static_cast<std::size_t>(area - 1) * RecordBytes, ShortTextWidth, field);
}

inline void PutFlags(std::string& data, int area, unsigned char flags) {
    data[static_cast<std::size_t>(area - 1) * RecordBytes + FlagsAt] = static_cast<char>(flags);
}

inline int Bit4Of(const std::string& data, int area) {
    return (data[static_cast<std::size_t>(area - 1) * RecordBytes + FlagsAt] & Bit4) != 0 ? 1 : 0;
}

struct ToolRun {
    ExitResult exit;
    std::string out;
    std::string err;
};

// The lines of a text, each without its line end.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

class ListToolTest : public BoardTest {
  protected:
    // areaflag-list with the given arguments, C: mapped to the board, no terminal.
    ToolRun Tool(const std::vector<std::string>& args) {
        return WithoutTerminal(ToolOptions(args));
    }

    SessionOptions ToolOptions(const std::vector<std::string>& args) {
        SessionOptions options;
        options.argv = {AREAFLAG_LIST_BIN};
        options.argv.insert(options.argv.end(), args.begin(), args.end());
        options.environment["AREAFLAG_DRIVE_C"] = dir_.path();
        // The interpreter a run would start: a rehearsal tells when it could not.
        options.environment["COMSPEC"] = std::string(AREAFLAG_CMD_BIN);
        // Texts as their bytes' values, whatever locale the tests run in; the tests of the
        // code page's characters set a UTF-8 locale of their own.
        options.environment["LC_ALL"] = std::string("C");
        options.timeout = std::chrono::milliseconds(10000);
        return options;
    }

    // areaflag itself on RUN.CFG, without a terminal: its plain lines on standard error.
    ToolRun Areaflag(const std::string& configBytes) {
        return WithoutTerminal(Options(configBytes));
    }

    // A program run to its end with no controlling terminal, its two streams kept apart.
    static ToolRun WithoutTerminal(SessionOptions options) {
        options.noControllingTerminal = true;
        TerminalSession session(std::move(options));
        ToolRun run;
        if (!session.Start())
            return run;
        run.exit = session.Wait();
        run.out = session.StandardOutput();
        run.err = session.ErrorOutput();
        return run;
    }
};

}  // namespace areaflag::testing
