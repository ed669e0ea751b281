// COMSPEC judged without running it, under Windows: the system's cmd.exe by its identity,
// whatever the name's case or quotes; areaflag-cmd.exe by its mark; a batch file, a
// directory and a missing file as the start would meet them; other programs unknown.
#include "platform/interpreter_kind.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "win_test_support.h"

namespace areaflag::platform {
namespace {

using areaflag::testing::HelperProgram;
using areaflag::testing::ProgramDirectory;

std::string SystemDirectory() {
    char directory[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryA(directory, MAX_PATH);
    return std::string(directory, length);
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

class WinInterpreterKindTest : public areaflag::testing::WinDirectoryTest {};

TEST_F(WinInterpreterKindTest, EachKindIsToldByWhatTheFileIs) {
    const std::string cmd = SystemDirectory() + "\\cmd.exe";
    const std::string areaflagCmd = ProgramDirectory() + "areaflag-cmd.exe";
    ASSERT_TRUE(std::filesystem::exists(areaflagCmd)) << areaflagCmd;
    std::filesystem::copy_file(areaflagCmd, Path("COMMAND.EXE"));
    std::filesystem::copy_file(cmd, Path("MYCMD.EXE"));
    const std::string mark = std::string(InterpreterMarkHead) + InterpreterMarkTail;
    areaflag::testing::WriteBytes(Path("BACKUP.BAT"),
                                  areaflag::testing::Bytes(mark.begin(), mark.end()));
    areaflag::testing::WriteBytes(Path("MARKED.TXT"),
                                  areaflag::testing::Bytes(mark.begin(), mark.end()));
    std::filesystem::create_directory(Path("BIN"));

    struct Case {
        std::string program;
        InterpreterKind kind;
        Refusal refusal;
    } cases[] = {
        {cmd, InterpreterKind::SystemCmd, Refusal::None},
        {Upper(cmd), InterpreterKind::SystemCmd, Refusal::None},
        {"\"" + cmd + "\"", InterpreterKind::SystemCmd, Refusal::None},
        {areaflagCmd, InterpreterKind::AreaflagCmd, Refusal::None},
        {Path("COMMAND.EXE"), InterpreterKind::AreaflagCmd, Refusal::None},
        // A copy of cmd.exe is not the system's own: only that one is known to copy.
        {Path("MYCMD.EXE"), InterpreterKind::Unknown, Refusal::None},
        {HelperProgram(), InterpreterKind::Unknown, Refusal::None},
        {Path("MARKED.TXT"), InterpreterKind::Unknown, Refusal::None},
        {Path("BACKUP.BAT"), InterpreterKind::BatchFile, Refusal::None},
        {Path("backup.cmd"), InterpreterKind::Missing, Refusal::FileNotFound},
        {Path("NODIR\\CMD.EXE"), InterpreterKind::Missing, Refusal::PathNotFound},
        {Path("BIN"), InterpreterKind::Directory, Refusal::AccessDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const InterpreterIdentity identity = IdentifyInterpreter(c.program);
        EXPECT_EQ(identity.kind, c.kind);
        EXPECT_EQ(identity.refusal, c.refusal);
        EXPECT_FALSE(identity.hostPath.empty());
    }
}

}  // namespace
}  // namespace areaflag::platform
