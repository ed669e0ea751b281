// Opening one prepared name again and again, as the area loop opens the data file: where
// openat2 is refused, every open reaches what it reaches where openat2 is there, while
// the tree under it changes between the opens.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "file_fixtures.h"
#include "platform/files.h"

namespace areaflag::testing {
namespace {

using platform::Access;
using platform::FileName;
using platform::MakeFileName;
using platform::OpenFile;
using platform::ReadAt;

// What one open of the name found: the file's text, or the refusal's number.
std::string Outcome(FileName& name) {
    platform::FileOpen opened = OpenFile(name, Access::ReadWrite);
    if (opened.refusal != platform::Refusal::None)
        return "refused " + std::to_string(static_cast<int>(opened.refusal));
    Bytes text(64, 0);
    const platform::Transfer read = ReadAt(opened.file, 0, text.data(), text.size());
    return std::string(text.begin(), text.begin() + static_cast<long>(read.bytes));
}

void Replace(const std::string& path, const std::string& text) {
    WriteText(path + ".new", text);
    std::filesystem::rename(path + ".new", path);
}

void LinkOwnedBy(const std::string& target, const std::string& link, uid_t owner) {
    std::filesystem::create_symlink(target, link);
    if (::lchown(link.c_str(), owner, owner) != 0)
        throw std::runtime_error("lchown " + link);
}

// The steps of one run over the tree under `top`: one change, then one open of the same
// prepared name. `foreign` is an owner other than the runner and root, or 0 for none.
std::vector<std::string> OpensWhileTheTreeChanges(const std::string& top, uid_t foreign) {
    const std::string mwork = top + "/BBS/MWORK";
    std::filesystem::create_directories(mwork);
    WriteText(mwork + "/FAREA.DAT", "first");
    FileName name = MakeFileName(top + "\\BBS\\MWORK\\FAREA.DAT");
    const std::vector<std::function<void()>> changes = {
        [] {},
        [] {},
        // Another file put in the data file's place.
        [&] { Replace(mwork + "/FAREA.DAT", "second"); },
        // The directory removed and another one made under its name (the file it held kept
        // under another name, for the links below).
        [&] {
            std::filesystem::create_directories(top + "/BBS/OLD");
            std::filesystem::rename(mwork + "/FAREA.DAT", top + "/BBS/OLD/FAREA.DAT");
            std::filesystem::remove(mwork);
            std::filesystem::create_directories(mwork);
            WriteText(mwork + "/FAREA.DAT", "third");
        },
        // The data file a link of the runner's.
        [&] {
            std::filesystem::remove(mwork + "/FAREA.DAT");
            LinkOwnedBy(top + "/BBS/OLD/FAREA.DAT", mwork + "/FAREA.DAT", ::geteuid());
        },
        // Anyone else's link there.
        [&] {
            if (foreign == 0)
                return;
            std::filesystem::remove(mwork + "/FAREA.DAT");
            LinkOwnedBy(top + "/BBS/OLD/FAREA.DAT", mwork + "/FAREA.DAT", foreign);
        },
        // No directory any more.
        [&] { std::filesystem::remove_all(mwork); },
        // The directory a link of the runner's to the one moved away.
        [&] { LinkOwnedBy(top + "/BBS/OLD", mwork, ::geteuid()); },
        // A lower-case directory beside no exact one: found without regard to case.
        [&] {
            std::filesystem::remove(mwork);
            std::filesystem::rename(top + "/BBS/OLD", top + "/BBS/mwork");
        },
    };
    std::vector<std::string> outcomes;
    for (const auto& change : changes) {
        change();
        outcomes.push_back(Outcome(name));
    }
    return outcomes;
}

class PreparedOpenTest : public ::testing::Test {
  protected:
    // The outcomes of a run in a child process, with or without openat2.
    std::vector<std::string> RunInChild(const std::string& top, bool refuseOpenat2) {
        const std::string log = root_ / "log";
        const std::function<int()> body = [&] {
            std::string text;
            for (const std::string& line : OpensWhileTheTreeChanges(top, foreign_))
                text += line + "\n";
            WriteText(log, text);
            return 0;
        };
        std::vector<std::string> lines;
        int status = -1;
        if (refuseOpenat2) {
            status = WithoutOpenat2(body);
        } else {
            const pid_t child = ::fork();
            if (child == 0)
                ::_exit(body());
            int wait = 0;
            status = child > 0 && ::waitpid(child, &wait, 0) == child && WIFEXITED(wait)
                         ? WEXITSTATUS(wait)
                         : -1;
        }
        EXPECT_EQ(status, 0) << "the child did not finish its steps";
        std::string text = ReadText(log);
        for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos;
             at = end + 1)
            lines.push_back(text.substr(at, end - at));
        return lines;
    }

    TempDir root_;
    uid_t foreign_ = ::geteuid() == 0 ? 1 : 0;
};

TEST_F(PreparedOpenTest, WhereOpenat2IsRefusedEachOpenReachesWhatItReachesWithIt) {
    const std::string denied = std::to_string(static_cast<int>(platform::Refusal::AccessDenied));
    const std::string missing = std::to_string(static_cast<int>(platform::Refusal::PathNotFound));
    const std::vector<std::string> expected = {
        "first",
        "first",
        "second",
        "third",
        "second",
        foreign_ != 0 ? "refused " + denied : "second",
        "refused " + missing,
        "second",
        "second",
    };
    std::vector<std::string> with = RunInChild(root_ / "with", false);
    std::vector<std::string> without = RunInChild(root_ / "without", true);
    EXPECT_EQ(with, expected);
    EXPECT_EQ(without, expected);
}

}  // namespace
}  // namespace areaflag::testing
