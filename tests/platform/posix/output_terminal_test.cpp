// Where standard output goes: a terminal and its width, or no terminal.
#include "platform/standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>

#include "file_fixtures.h"

namespace areaflag::testing {
namespace {

// Standard output pointed at `fd` while the platform is asked where it goes.
platform::OutputTerminal OutputTerminalWith(int fd) {
    // Text still buffered for the real output is written out before the descriptor changes, or it
    // could end up in `fd`.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(fd, STDOUT_FILENO);
    // Asked between the two dup2 calls. The answer is returned only after the restore, so the
    // caller's test messages go to the real output.
    const platform::OutputTerminal terminal = platform::StandardOutputTerminal();
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    return terminal;
}

TEST(OutputTerminalTest, StandardOutputIsATerminalOnlyOnATerminalWithTheWidthItTells) {
    // A width of 0 is a terminal that does not tell its size. It must still count as a terminal,
    // so the width alone cannot decide.
    for (const unsigned short columns : {132, 0}) {
        int master = -1;
        int slave = -1;
        winsize size{};
        size.ws_col = columns;
        size.ws_row = 40;
        ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
        const platform::OutputTerminal terminal = OutputTerminalWith(slave);
        EXPECT_TRUE(terminal.isTerminal) << columns;
        EXPECT_EQ(terminal.columns, columns);
        ::close(slave);
        ::close(master);
    }

    TempDir dir;
    const int file = ::open((dir / "out").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // A regular file and the write end of a pipe: both take output, neither is a terminal.
    for (const int fd : {file, ends[1]}) {
        const platform::OutputTerminal terminal = OutputTerminalWith(fd);
        EXPECT_FALSE(terminal.isTerminal);
        EXPECT_EQ(terminal.columns, 0u);
    }
    ::close(file);
    ::close(ends[0]);
    ::close(ends[1]);
}

}  // namespace
}  // namespace areaflag::testing
