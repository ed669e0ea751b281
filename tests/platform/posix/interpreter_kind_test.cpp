// COMSPEC judged without running it, on real files: areaflag-cmd by its mark, however it
// is named or linked to, and nothing else; what a start would refuse told as the start
// would meet it.
#include "platform/interpreter_kind.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "file_fixtures.h"

namespace areaflag::testing {
namespace {

using platform::IdentifyInterpreter;
using platform::InterpreterKind;

// The halves are joined only at run time because the first table below probes /proc/self/exe, this
// very test program, and expects Unknown. A whole mark spelled out here would make it look like
// areaflag-cmd.
std::string Mark() {
    return std::string(platform::InterpreterMarkHead) + platform::InterpreterMarkTail;
}

// The mode is set outright after the copy, so a case depends neither on the source file's mode nor
// on the umask. An existing target makes copy_file throw.
void Copy(const std::string& from, const std::string& to, std::filesystem::perms perms) {
    std::filesystem::copy_file(from, to);
    std::filesystem::permissions(to, perms);
}

constexpr auto Runnable = std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                          std::filesystem::perms::others_exec;

TEST(InterpreterKind, AreaflagCmdIsKnownByItsMarkAndNothingElseIs) {
    TempDir dir;
    // /bin/sh is a link on many systems, and the sh-link case expects the path at the end of all
    // links, so it is resolved first.
    const std::string shell = std::filesystem::canonical("/bin/sh").string();
    Copy(AREAFLAG_CMD_BIN, dir / "COMMAND.COM", Runnable);
    std::filesystem::create_symlink(dir / "COMMAND.COM", dir / "cmd-link");
    std::filesystem::create_symlink("/bin/sh", dir / "sh-link");
    Copy(shell, dir / "SHELL.COM", Runnable);
    // A script whose text carries the whole mark, and that prints it when run.
    WriteText(dir / "marked.sh", "#!/bin/sh\necho '" + Mark() + "'\n");
    // The script must be executable, or it could be refused for its mode, as NOEXEC.COM is in the
    // next test, and would say nothing about the mark.
    std::filesystem::permissions(dir / "marked.sh", Runnable);
    // An executable of the system's format whose mark is cut short by one byte.
    Bytes cut = ReadBytes(AREAFLAG_CMD_BIN);
    const std::string mark = Mark();
    const auto at = std::search(cut.begin(), cut.end(), mark.begin(), mark.end());
    ASSERT_NE(at, cut.end()) << "areaflag-cmd does not carry its mark";
    // The last byte is inverted, not removed: XOR with 0xFF changes any value, and the file keeps
    // its length and layout. Only the first occurrence of the mark is spoiled.
    at[static_cast<std::ptrdiff_t>(mark.size()) - 1] ^= 0xFF;
    WriteBytes(dir / "CUT.COM", cut);
    std::filesystem::permissions(dir / "CUT.COM", Runnable);

    struct Case {
        std::string program;
        InterpreterKind kind;
        std::string hostPath;
    } cases[] = {
        {AREAFLAG_CMD_BIN, InterpreterKind::AreaflagCmd,
         std::filesystem::canonical(AREAFLAG_CMD_BIN).string()},
        {dir / "COMMAND.COM", InterpreterKind::AreaflagCmd, dir / "COMMAND.COM"},
        {dir / "cmd-link", InterpreterKind::AreaflagCmd, dir / "COMMAND.COM"},
        {dir / "sh-link", InterpreterKind::Unknown, shell},
        {dir / "SHELL.COM", InterpreterKind::Unknown, dir / "SHELL.COM"},
        {dir / "marked.sh", InterpreterKind::Unknown, dir / "marked.sh"},
        {dir / "CUT.COM", InterpreterKind::Unknown, dir / "CUT.COM"},
        // The programs that hold the mark's halves apart, to search for it.
        {AREAFLAG_BIN, InterpreterKind::Unknown, std::filesystem::canonical(AREAFLAG_BIN)},
        {"/proc/self/exe", InterpreterKind::Unknown, std::filesystem::canonical("/proc/self/exe")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const platform::InterpreterIdentity identity = IdentifyInterpreter(c.program);
        EXPECT_EQ(identity.kind, c.kind);
        EXPECT_EQ(identity.hostPath, c.hostPath);
        EXPECT_EQ(identity.refusal, Refusal::None);
    }
}

TEST(InterpreterKind, ANameTheStartWouldRefuseIsToldAsItWouldBeMet) {
    TempDir dir;
    std::filesystem::create_directory(dir / "BIN");
    // These are the real areaflag-cmd bytes, mark included, with mode 0600. Expecting Refused here
    // shows that the missing execute bits outweigh the mark.
    Copy(AREAFLAG_CMD_BIN, dir / "NOEXEC.COM",
         std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::create_symlink(dir / "gone", dir / "dangling");
    // A plain file where FILE/CMD needs a directory. The refusal is PathNotFound, as for
    // NODIR/CMD, and the reason tells the two apart: NotADirectory here, MissingDirectory there.
    WriteText(dir / "FILE", "x");

    struct Case {
        std::string program;
        InterpreterKind kind;
        Refusal refusal;
        ReasonKind reason;
        std::string hostPath;
    } cases[] = {
        {dir / "NONE.COM", InterpreterKind::Missing, Refusal::FileNotFound, ReasonKind::None,
         dir / "NONE.COM"},
        {dir / "dangling", InterpreterKind::Missing, Refusal::FileNotFound, ReasonKind::None,
         dir / "dangling"},
        {dir / "NODIR/CMD", InterpreterKind::Missing, Refusal::PathNotFound,
         ReasonKind::MissingDirectory, dir / "NODIR/CMD"},
        {"", InterpreterKind::Missing, Refusal::FileNotFound, ReasonKind::None, ""},
        {dir / "BIN", InterpreterKind::Directory, Refusal::AccessDenied, ReasonKind::Directory,
         dir / "BIN"},
        // Even root may not run a file that no one may execute.
        {dir / "NOEXEC.COM", InterpreterKind::Refused, Refusal::AccessDenied, ReasonKind::None,
         dir / "NOEXEC.COM"},
        {dir / "FILE/CMD", InterpreterKind::Missing, Refusal::PathNotFound,
         ReasonKind::NotADirectory, dir / "FILE/CMD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const platform::InterpreterIdentity identity = IdentifyInterpreter(c.program);
        EXPECT_EQ(identity.kind, c.kind);
        EXPECT_EQ(identity.refusal, c.refusal);
        EXPECT_EQ(identity.reason.kind, c.reason);
        // An empty path in a row means that it is not compared; the row with the empty program
        // name relies on this.
        if (!c.hostPath.empty()) {
            EXPECT_EQ(identity.hostPath, c.hostPath);
        }
    }
}

TEST(InterpreterKind, TheMarkIsFoundWhereverThePiecesSplitIt) {
    const std::string mark = Mark();
    // A false start just before the mark, and the same bytes with the mark's last one gone.
    const std::string whole = "ab" + mark.substr(0, mark.size() - 1) + mark + "cd";
    // Drops "cd" and the mark's last byte. Were the mark MARK, whole would be abMARMARKcd and this
    // abMARMAR, two near misses and no full mark. In whole, the M that breaks the first attempt
    // must be allowed to begin the second.
    const std::string cutShort = whole.substr(0, whole.size() - 3);
    for (const auto& [text, found] : {std::pair{whole, true}, std::pair{cutShort, false}}) {
        for (std::size_t piece = 1; piece <= text.size(); ++piece) {
            SCOPED_TRACE(std::to_string(piece) + " bytes a piece");
            // Each piece size needs a new search, since a partial match carries over from one Feed
            // to the next. The last piece may be shorter: 11 bytes in pieces of 4 arrive as 4, 4
            // and 3.
            platform::InterpreterMarkSearch search;
            for (std::size_t at = 0; at < text.size(); at += piece)
                search.Feed(std::string_view(text).substr(at, piece));
            EXPECT_EQ(search.found(), found);
        }
    }
}

}  // namespace
}  // namespace areaflag::testing
