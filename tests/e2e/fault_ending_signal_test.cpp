// A run on a terminal ended by SIGTERM or SIGHUP in the middle of its loop: the terminal
// is given back (cursor shown), and the run still ends by that signal.
#include <signal.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "e2e/board_fixture.h"
#include "e2e/fault_support.h"

namespace areaflag::testing {
namespace {

class FaultEndingSignalTest : public BoardTest {};

TEST_F(FaultEndingSignalTest, TerminalIsGivenBackAndTheRunEndsByTheSignal) {
    // More progress lines than a stopped terminal holds, so that the run can be held in
    // its loop wherever it is first seen.
    constexpr int Areas = 8000;
    const std::string before = RandomRecords(Areas, 61);
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        WriteData(before);
        TerminalSession session(Options(ConfigText({"C:\\BBS", "on", "1", std::to_string(Areas)})));
        ASSERT_TRUE(session.Start());
        // Held in the loop by the stopped terminal, then held still while the terminal goes
        // on and the signal is sent, so that it lands in the loop, wherever the loop has got
        // to; it is handled once the run goes on.
        ASSERT_TRUE(HoldInTheLoop(session, dataFile_)) << "the run was not held";
        ::kill(session.Pid(), SIGSTOP);
        session.SendInput("\x11");
        ASSERT_FALSE(session.CursorVisible()) << "the cursor is shown during the loop";
        session.SendSignal(signal);
        ::kill(session.Pid(), SIGCONT);
        const ExitResult result = session.Wait();
        EXPECT_FALSE(result.exited) << "exit status " << result.status;
        EXPECT_EQ(result.signal, signal);
        EXPECT_TRUE(session.CursorVisible()) << session.ScreenText();
        EXPECT_LT(LastProgressArea(session.Rows()), Areas) << "the run was not cut short";
        EXPECT_EQ(BreachOfBit4Rule(Data(), before, 1, Areas), "");
    }
}

}  // namespace
}  // namespace areaflag::testing
