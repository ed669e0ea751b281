// Ctrl+Z typed while the interpreter copies, in a shell with job control on a terminal:
// no part of the run is suspended, and the run ends as it would without the key.
#include <gtest/gtest.h>

#include <string>

#include "e2e/board_fixture.h"
#include "e2e/fault_support.h"

namespace areaflag::testing {
namespace {

class FaultSuspendKeyTest : public BoardTest {};

TEST_F(FaultSuspendKeyTest, CtrlZDuringTheBackupStopsNeitherTheInterpreterNorTheRun) {
    const std::string before = RandomRecords(12, 51);
    WriteData(before);
    // A slow interpreter: it says when it has started, waits, then makes the real copy.
    const std::string interpreter = dir_.File("slow-copy");
    WriteFile(
        interpreter,
        "#!/bin/sh\necho COPYING\nsleep 2\nexec '" + std::string(AREAFLAG_CMD_BIN) + "' \"$@\"\n",
        true);
    SessionOptions options = Options(ConfigText({"C:\\BBS", "on", "2", "11"}));
    options.environment["COMSPEC"] = interpreter;
    // As from an interactive shell: the run is a job of its own, in the foreground of the
    // terminal, so the line discipline's Ctrl+Z reaches it and its interpreter (a session
    // leader's own group would be orphaned, and the kernel would drop the key's stop).
    options.argv = {"/bin/sh", "-c", "set -m; \"$0\" \"$@\"", AREAFLAG_BIN, "C:\\RUN.CFG"};
    options.timeout = std::chrono::milliseconds(12000);
    TerminalSession session(std::move(options));
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(session.WaitForText("COPYING")) << session.ScreenText();
    session.SendInput("\x1a");  // Ctrl+Z
    const ExitResult result = session.Wait();
    EXPECT_FALSE(result.timedOut) << "the run hung after Ctrl+Z:\n" << session.ScreenText();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0) << session.ScreenText();
    EXPECT_NE(session.ScreenText().find("Processing File Area # 11"), std::string::npos)
        << session.ScreenText();
    EXPECT_TRUE(HoldsBytes(Backup(), before));
    EXPECT_TRUE(HoldsBytes(ReadWholeFile(dataFile_), WithBit4(before, 2, 11, true)));
}

}  // namespace
}  // namespace areaflag::testing
