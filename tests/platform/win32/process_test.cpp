// The environment look-up, the interpreter's start and its exit status, and the break
// keys, with the helper program standing in for the interpreter.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <string>

#include "win_test_support.h"

namespace areaflag::platform {
namespace {

using areaflag::testing::HelperProgram;
using areaflag::testing::ReadBytes;

// Sets one variable and looks it up under its own spelling and in capitals; both give the value
// with its outer blanks and its "=" kept. The value is reset to "untouched" between look-ups, so a
// hit can't pass on what an earlier one left behind.
TEST(WinEnvironment, NamesMatchWhateverTheirCaseAsOnWindows) {
    ASSERT_TRUE(::SetEnvironmentVariableA("AreaflagProbe", " C:\\x=y "));
    std::string value = "untouched";
    EXPECT_TRUE(FindEnvironment("AreaflagProbe", value));
    EXPECT_EQ(value, " C:\\x=y ");
    value = "untouched";
    EXPECT_TRUE(FindEnvironment("AREAFLAGPROBE", value));
    EXPECT_EQ(value, " C:\\x=y ");
    value = "untouched";
    // Neither a name one letter short nor one with a blank added counts as a match, and a miss
    // leaves the caller's string alone.
    EXPECT_FALSE(FindEnvironment("AreaflagProb", value));
    EXPECT_FALSE(FindEnvironment("AreaflagProbe ", value));
    EXPECT_EQ(value, "untouched");
    ::SetEnvironmentVariableA("AreaflagProbe", nullptr);
    EXPECT_FALSE(FindEnvironment("AreaflagProbe", value));
}

// The record's name goes into this process's own environment, from which the started helper
// inherits it; the helper's /C branch returns 3 without it.
class WinInterpreterTest : public areaflag::testing::WinDirectoryTest {
  protected:
    void SetUp() override {
        WinDirectoryTest::SetUp();
        record_ = Path("commandline.txt");
        ::SetEnvironmentVariableA("AREAFLAG_HELPER_RECORD", record_.c_str());
    }
    void TearDown() override {
        ::SetEnvironmentVariableA("AREAFLAG_HELPER_RECORD", nullptr);
        WinDirectoryTest::TearDown();
    }
    std::string Recorded() const {
        const areaflag::testing::Bytes bytes = ReadBytes(record_);
        return std::string(bytes.begin(), bytes.end());
    }
    std::string record_;
};

// The doubled blanks, quotes and trailing blank would show any trimming or requoting, since the
// helper records its raw command line, not its split arguments. It returns 7 only once it has
// opened the record file; its failures there give 3 or 4.
TEST_F(WinInterpreterTest, GetsTheCommandAfterSlashCAsItStandsAndItsStatusComesBack) {
    const std::string command = "copy  \"C:\\BBS\\mwork\\farea.dat\"  C:\\BBS\\mwork\\farea.001 ";
    const InterpreterRun run = RunInterpreter(HelperProgram(), command);
    EXPECT_EQ(run.refusal, Refusal::None);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitStatus, 7);
    EXPECT_EQ(Recorded(), "\"" + HelperProgram() + "\" /C " + command);
}

TEST_F(WinInterpreterTest, EmptyCommandStartsTheProgramAlone) {
    const InterpreterRun run = RunInterpreter(HelperProgram(), "");
    EXPECT_EQ(run.refusal, Refusal::None);
    EXPECT_TRUE(run.exited);
    // A stray "/C" would have led the helper to its recording branch and status 7, so 1 also shows
    // that none was passed.
    EXPECT_EQ(run.exitStatus, 1);  // the helper's answer to no arguments
}

TEST_F(WinInterpreterTest, ProgramThatCannotBeStartedIsARefusal) {
    areaflag::testing::WriteBytes(Path("NOTAPROG.EXE"), areaflag::testing::Pattern(100, 1));
    struct Case {
        std::string program;
        Refusal refusal;
    };
    // In order: a missing file, a missing directory, and a file that exists but holds only pattern
    // bytes.
    const Case cases[] = {
        {Path("MISSING.EXE"), Refusal::FileNotFound},
        {Path("NOWHERE\\CMD.EXE"), Refusal::PathNotFound},
        {Path("NOTAPROG.EXE"), Refusal::AccessDenied},  // no program at all
    };
    for (const Case& c : cases) {
        const InterpreterRun run = RunInterpreter(c.program, "copy a b");
        EXPECT_EQ(run.refusal, c.refusal) << c.program;
        EXPECT_FALSE(run.exited) << c.program;
    }
    // A directory: refused (Windows says access denied, Wine an invalid handle).
    const InterpreterRun directory = RunInterpreter(dir_, "copy a b");
    EXPECT_NE(directory.refusal, Refusal::None);
    EXPECT_FALSE(directory.exited);
}

// A program ended by TerminateProcess while its interpreter waits for a child: the child
// goes with it. The helper plays all three: the program, the interpreter, and the child,
// which writes its process id and waits a minute.
TEST_F(WinInterpreterTest, WhatTheInterpreterStartedEndsWithTheProgram) {
    const std::string marker = Path("child.pid");
    std::string line = "\"" + HelperProgram() + "\" run " + marker;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION program{};
    ASSERT_TRUE(::CreateProcessA(HelperProgram().c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                                 nullptr, nullptr, &startup, &program));
    std::string pid;
    for (int i = 0; i < 1000 && (pid.empty() || pid.back() != '\n'); ++i) {
        const areaflag::testing::Bytes bytes = ReadBytes(marker);
        pid.assign(bytes.begin(), bytes.end());
        if (pid.empty() || pid.back() != '\n')
            ::Sleep(10);
    }
    ASSERT_FALSE(pid.empty()) << "the child never started";
    const HANDLE child =
        ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(std::stoul(pid)));
    ASSERT_NE(child, nullptr);
    ::TerminateProcess(program.hProcess, 3);
    ::WaitForSingleObject(program.hProcess, INFINITE);
    const DWORD waited = ::WaitForSingleObject(child, 10000);
    EXPECT_EQ(waited, WAIT_OBJECT_0) << "the interpreter's child outlived the program";
    ::TerminateProcess(child, 4);
    ::CloseHandle(child);
    ::CloseHandle(program.hThread);
    ::CloseHandle(program.hProcess);
}

// The helper in its own process group gets Ctrl+Break; it tells through its pipe when it
// is ready for it. With the break keys ignored it ends by itself, else the key stops it.
DWORD ExitAfterBreak(bool ignoring) {
    // TRUE makes both pipe ends inheritable; the read end is then taken out again, so the child
    // gets only the write end.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return 0xFFFFFFFFu;
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    std::string line = "\"" + HelperProgram() + "\" break " + (ignoring ? "ignore" : "default");
    PROCESS_INFORMATION child{};
    // The new group's id is the child's process id, which the break event below is aimed at, so
    // the test itself is not hit. Closing our write end afterwards lets the read below end if the
    // child dies without a word.
    const BOOL started =
        ::CreateProcessA(HelperProgram().c_str(), line.data(), nullptr, nullptr, TRUE,
                         CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &child);
    ::CloseHandle(writeEnd);
    if (!started) {
        ::CloseHandle(readEnd);
        return 0xFFFFFFFFu;
    }
    // The read blocks until "ready", which the helper writes after setting up its break handling;
    // a key sent earlier could stop it even in the ignoring case.
    char ready[8] = {};
    DWORD got = 0;
    ::ReadFile(readEnd, ready, sizeof ready, &got, nullptr);
    ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, child.dwProcessId);
    ::WaitForSingleObject(child.hProcess, 10000);
    // The code is fetched before TerminateProcess, so that call's 99 never becomes the result.
    DWORD code = 0xFFFFFFFFu;
    ::GetExitCodeProcess(child.hProcess, &code);
    ::TerminateProcess(child.hProcess, 99);
    ::CloseHandle(child.hProcess);
    ::CloseHandle(child.hThread);
    ::CloseHandle(readEnd);
    return code;
}

TEST(WinBreakKeys, CtrlBreakDoesNotStopTheProgram) {
    const HANDLE console =
        ::CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        GTEST_SKIP() << "no console to send break keys through";
    ::CloseHandle(console);
    // The default case runs first as a control: 0 means that the helper slept its two seconds
    // undisturbed, and then a 0 from the ignoring case would prove nothing.
    const DWORD stopped = ExitAfterBreak(false);
    if (stopped == 0)
        GTEST_SKIP() << "this console does not deliver Ctrl+Break to a process group";
    EXPECT_EQ(stopped, static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
    EXPECT_EQ(ExitAfterBreak(true), 0u);
}

}  // namespace
}  // namespace areaflag::platform
