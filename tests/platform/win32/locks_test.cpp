// Record locks between Windows processes: a record that another process holds locked is
// refused at once, and waited for while it is held; and what a lock does to another
// process's cut of the file below the locked record.
#include "platform/locks.h"

#include "platform/lock_probes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "win_test_support.h"

namespace areaflag::platform {
namespace {

using areaflag::testing::HelperProgram;
using areaflag::testing::Pattern;
using areaflag::testing::WriteBytes;

class WinLocksTest : public areaflag::testing::WinDirectoryTest {
  protected:
    // Starts the helper with `arguments`; its process handle, or null.
    HANDLE StartHelper(const std::string& arguments, HANDLE output = nullptr) {
        std::string line = "\"" + HelperProgram() + "\" " + arguments;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        if (output != nullptr) {
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdOutput = output;
            startup.hStdError = output;
        }
        PROCESS_INFORMATION child{};
        if (!::CreateProcessA(HelperProgram().c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                              nullptr, nullptr, &startup, &child))
            return nullptr;
        ::CloseHandle(child.hThread);
        return child.hProcess;
    }

    static DWORD WaitForExit(HANDLE process) {
        DWORD code = 99;
        ::WaitForSingleObject(process, 30000);
        ::GetExitCodeProcess(process, &code);
        ::CloseHandle(process);
        return code;
    }
};

TEST_F(WinLocksTest, RecordHeldByAnotherProcessIsRefusedAndWaitedFor) {
    const std::string name = Path("FAREA.DAT");
    WriteBytes(name, Pattern(20 * 4096, 3));
    // The helper says "locked" into a file once it holds record 6 for a second and a half.
    const std::string said = Path("said.txt");
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE output = ::CreateFileA(said.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(output, INVALID_HANDLE_VALUE);
    const HANDLE helper = StartHelper("lock " + name + " 6 1500", output);
    ::CloseHandle(output);
    ASSERT_NE(helper, nullptr);
    for (int i = 0; i < 300 && std::filesystem::file_size(said) == 0; ++i)
        ::Sleep(10);
    ASSERT_GT(std::filesystem::file_size(said), 0u) << "the helper did not lock the record";

    FileOpen opened = OpenFile(name, Access::ReadWrite);
    ASSERT_EQ(opened.refusal, Refusal::None);
    EXPECT_EQ(LockForWriting(opened.file, 5 * 4096, 4096, 0).refusal, Refusal::SharingViolation);
    EXPECT_EQ(LockForWriting(opened.file, 6 * 4096, 4096, 0).refusal, Refusal::None);
    const ULONGLONG before = ::GetTickCount64();
    opened.file.Close();
    opened = OpenFile(name, Access::ReadWrite);
    EXPECT_EQ(LockForWriting(opened.file, 5 * 4096, 4096, 10).refusal, Refusal::None);
    EXPECT_GE(::GetTickCount64() - before, 500u) << "the lock was not waited for";
    EXPECT_EQ(WaitForExit(helper), 0u);
}

TEST_F(WinLocksTest, RunLockKeepsASecondRunOffAndProbesWithoutTakingIt) {
    const std::string name = Path("FAREA.DAT");
    WriteBytes(name, Pattern(4 * 4096, 4));
    FileOpen first = OpenFile(name, Access::ReadWrite);
    File firstLock;
    ASSERT_EQ(TakeRunLock(first.file, firstLock).refusal, Refusal::None);
    first.file.Close();  // the run lock lives on its own handle
    FileOpen second = OpenFile(name, Access::ReadWrite);
    File secondLock;
    EXPECT_EQ(TakeRunLock(second.file, secondLock).refusal, Refusal::SharingViolation);
    EXPECT_EQ(ProbeRunLock(second.file).refusal, Refusal::SharingViolation);
    firstLock.Close();
    EXPECT_EQ(ProbeRunLock(second.file).refusal, Refusal::None);
    EXPECT_EQ(TakeRunLock(second.file, secondLock).refusal, Refusal::None);
}

// Another process's lock of the whole file, as far as a lock reaches, is no other run: the
// run lock waits for it (here three seconds) and says so when the wait is over first; the
// run lock's byte held alone is another run, refused at once however long the wait.
TEST_F(WinLocksTest, RunLockWaitsForAWholeFileLockAndTellsItFromAnotherRun) {
    const std::string name = Path("FAREA.DAT");
    WriteBytes(name, Pattern(4 * 4096, 6));
    const std::string said = Path("said.txt");
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE output = ::CreateFileA(said.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(output, INVALID_HANDLE_VALUE);
    const HANDLE helper = StartHelper("lock " + name + " whole 3000", output);
    ::CloseHandle(output);
    ASSERT_NE(helper, nullptr);
    for (int i = 0; i < 300 && std::filesystem::file_size(said) == 0; ++i)
        ::Sleep(10);
    ASSERT_GT(std::filesystem::file_size(said), 0u) << "the helper did not lock the file";
    const ULONGLONG locked = ::GetTickCount64();

    FileOpen opened = OpenFile(name, Access::ReadWrite);
    ASSERT_EQ(opened.refusal, Refusal::None);
    const LockOutcome probed = ProbeRunLock(opened.file);
    EXPECT_EQ(probed.refusal, Refusal::SharingViolation);
    EXPECT_TRUE(probed.otherProgram);
    File runLock;
    const LockOutcome unwaited = TakeRunLock(opened.file, runLock, 0);
    EXPECT_EQ(unwaited.refusal, Refusal::SharingViolation);
    EXPECT_TRUE(unwaited.otherProgram);
    EXPECT_FALSE(runLock.IsOpen());
    EXPECT_EQ(TakeRunLock(opened.file, runLock, 20).refusal, Refusal::None);
    EXPECT_GE(::GetTickCount64() - locked, 2500u) << "the whole-file lock was not waited for";
    EXPECT_TRUE(runLock.IsOpen());
    EXPECT_EQ(WaitForExit(helper), 0u);

    FileOpen second = OpenFile(name, Access::ReadWrite);
    File secondLock;
    const ULONGLONG started = ::GetTickCount64();
    const LockOutcome refused = TakeRunLock(second.file, secondLock, 20);
    EXPECT_LT(::GetTickCount64() - started, 2000u) << "another run was waited for";
    EXPECT_EQ(refused.refusal, Refusal::SharingViolation);
    EXPECT_FALSE(refused.otherProgram);
    EXPECT_FALSE(ProbeRunLock(second.file).otherProgram);
}

// Whether a record's lock keeps another process from cutting the file below it is the
// system's: where the cut is refused, the file keeps its records; where it is taken, the
// records are gone, and the run's guard finds a write that brought them back as zeros.
TEST_F(WinLocksTest, CutBelowALockedRecordIsRefusedOrLeavesTheFileShort) {
    const std::string name = Path("FAREA.DAT");
    WriteBytes(name, Pattern(20 * 4096, 5));
    FileOpen opened = OpenFile(name, Access::ReadWrite);
    ASSERT_EQ(opened.refusal, Refusal::None);
    ASSERT_EQ(LockForWriting(opened.file, 14 * 4096, 4096, 0).refusal, Refusal::None);
    const HANDLE helper = StartHelper("cut " + name + " " + std::to_string(10 * 4096));
    ASSERT_NE(helper, nullptr);
    const DWORD cut = WaitForExit(helper);
    const auto length = std::filesystem::file_size(name);
    std::printf("a cut below a locked record: %s\n", cut == 0 ? "taken" : "refused");
    if (cut == 0)
        EXPECT_EQ(length, 10u * 4096);
    else
        EXPECT_EQ(length, 20u * 4096);
}

// What is held now, probed while the helper holds a record locked or the file open
// without sharing: found for the access it keeps out, given back at once, narrowed to
// the record.
TEST_F(WinLocksTest, ProbesFindWhatAnotherProcessHoldsAndTakeNothing) {
    const std::string name = Path("FAREA.DAT");
    WriteBytes(name, Pattern(20 * 4096, 6));
    FileOpen opened = OpenFile(name, Access::ReadOnly);
    ASSERT_EQ(opened.refusal, Refusal::None);
    EXPECT_EQ(ProbeHeld(opened.file, 0, RunLockOffset, LockIntent::Sharing).refusal, Refusal::None);
    EXPECT_TRUE(ProbeHeldRecords(opened.file, 0, 4096, 20, LockIntent::Writing).held.empty());
    // The program's own open shares reading and writing, not the name: a copy may read
    // the data file, and nothing may replace it while it is open.
    EXPECT_EQ(SharingAnswerOf(name, CopyUse::ReadSource).refusal, Refusal::None);
    EXPECT_EQ(SharingAnswerOf(name, CopyUse::ReplaceTarget).refusal, Refusal::SharingViolation);

    // The probes gave back what they took: another process locks a record and holds the
    // file open without sharing right after them.
    const std::string said = Path("said.txt");
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE output = ::CreateFileA(said.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(output, INVALID_HANDLE_VALUE);
    const HANDLE locker = StartHelper("lock " + name + " 10 20000", output);
    ::CloseHandle(output);
    ASSERT_NE(locker, nullptr);
    for (int i = 0; i < 300 && std::filesystem::file_size(said) == 0; ++i)
        ::Sleep(10);
    ASSERT_GT(std::filesystem::file_size(said), 0u) << "the helper did not lock the record";

    EXPECT_EQ(ProbeHeld(opened.file, 9 * 4096, 4096, LockIntent::Writing).refusal,
              Refusal::SharingViolation);
    EXPECT_EQ(ProbeHeld(opened.file, 8 * 4096, 4096, LockIntent::Writing).refusal, Refusal::None);
    EXPECT_EQ(ProbeHeld(opened.file, 0, RunLockOffset, LockIntent::Sharing).refusal,
              Refusal::SharingViolation);
    const RecordsProbe records = ProbeHeldRecords(opened.file, 4096, 4096, 19, LockIntent::Writing);
    EXPECT_EQ(records.refusal, Refusal::None);
    ASSERT_EQ(records.held.size(), 1u);
    EXPECT_EQ(records.held[0].first, 8u);
    EXPECT_EQ(records.held[0].count, 1u);
    // The record next to it was probed and is free to be locked.
    FileOpen writer = OpenFile(name, Access::ReadWrite);
    EXPECT_EQ(LockForWriting(writer.file, 10 * 4096, 4096, 0).refusal, Refusal::None);
    writer.file.Close();
    ::TerminateProcess(locker, 0);
    WaitForExit(locker);

    const std::string held = Path("FAREA.001");
    WriteBytes(held, Pattern(4096, 7));
    const std::string heldSaid = Path("held.txt");
    const HANDLE heldOutput =
        ::CreateFileA(heldSaid.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(heldOutput, INVALID_HANDLE_VALUE);
    const HANDLE holder = StartHelper("hold " + held + " 20000", heldOutput);
    ::CloseHandle(heldOutput);
    ASSERT_NE(holder, nullptr);
    for (int i = 0; i < 300 && std::filesystem::file_size(heldSaid) == 0; ++i)
        ::Sleep(10);
    ASSERT_GT(std::filesystem::file_size(heldSaid), 0u) << "the helper did not open the file";
    for (const CopyUse use : {CopyUse::ReadSource, CopyUse::WriteTarget, CopyUse::ReplaceTarget}) {
        const AccessAnswer answer = SharingAnswerOf(held, use);
        EXPECT_EQ(answer.refusal, Refusal::SharingViolation) << static_cast<int>(use);
        EXPECT_EQ(answer.hostPath, held);
    }
    EXPECT_EQ(SharingAnswerOf(Path("NONE.001"), CopyUse::ReadSource).refusal, Refusal::None);
    ::TerminateProcess(holder, 0);
    WaitForExit(holder);
    EXPECT_EQ(SharingAnswerOf(held, CopyUse::ReplaceTarget).refusal, Refusal::None);
}

}  // namespace
}  // namespace areaflag::platform
