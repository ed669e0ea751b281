// Opening through symbolic links: a link is followed only when it belongs to the user who
// opens or to root, wherever on the path it stands, and the file reached is the one the
// system itself would reach through the same links.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "file_fixtures.h"
#include "platform/posix/trusted_open.h"

namespace areaflag::testing {
namespace {

using platform::posix::OpenThroughTrustedLinks;

// These tests build a small tree of real files and symbolic links with chosen owners, open paths
// through it and compare the file reached with the one expected. SetUp makes the targets, Link
// adds the links a test needs, and Reached folds an open into a single int, so that one number can
// stand in a table or come back from a run as another user. The same helpers serve for opens as
// root, as another user and with openat2 refused.
constexpr uid_t kThirdUser = 1;

class TrustedOpenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "links of other owners need root to make";
        // Another user must be able to search this directory, or the opens made as that user would
        // fail before they came to a link.
        ASSERT_EQ(::chmod(root_.path().c_str(), 0755), 0);
        std::filesystem::create_directories(root_ / "real/sub");
        WriteText(root_ / "real/file", "the file");
        // Set by chmod because the umask cuts creation modes. With the modes this wide, an EACCES
        // below comes from the owner of a link and not from permission bits.
        ASSERT_EQ(::chmod((root_ / "real").c_str(), 0777), 0);
        ASSERT_EQ(::chmod((root_ / "real/file").c_str(), 0666), 0);
    }

    // A link at `name` to `target`, owned by `owner`.
    void Link(const std::string& name, const std::string& target, uid_t owner) {
        ASSERT_EQ(::symlink(target.c_str(), (root_ / name).c_str()), 0) << name;
        // lchown changes the link itself; chown would follow it to the target, and would fail on
        // the looping and dangling links.
        ASSERT_EQ(::lchown((root_ / name).c_str(), owner, owner), 0) << name;
    }

    // 0 when the open reached the same file as `expected` (a path that has no link on
    // it), else the errno of the open, or -1 when it reached another file.
    static int Reached(const std::string& path, int flags, const std::string& expected) {
        const int fd = OpenThroughTrustedLinks(path, flags, 0644);
        if (fd < 0)
            return errno;
        struct stat got {};
        struct stat want {};
        // Device and inode together identify a file whatever path led to it. The expected path is
        // looked up only after the open, since an open with O_CREAT may have just made that file.
        const bool same = ::fstat(fd, &got) == 0 && ::stat(expected.c_str(), &want) == 0 &&
                          got.st_dev == want.st_dev && got.st_ino == want.st_ino;
        ::close(fd);
        return same ? 0 : -1;
    }

    TempDir root_;
};

TEST_F(TrustedOpenTest, LinksOfRootOrTheRunnerAreFollowedAndNoOneElses) {
    Link("mine", "real/file", 0);
    Link("theirs", "real/file", kNobody);
    Link("dir-mine", "real", 0);
    Link("dir-theirs", root_ / "real", kNobody);
    Link("chain", "mine", 0);
    Link("chain-to-theirs", "theirs", 0);
    Link("absolute", root_ / "real/file", 0);
    Link("loop-a", "loop-b", 0);
    Link("loop-b", "loop-a", 0);
    // A relative target counts from the directory of the link: real/up leads to real/../mine, and
    // that link leads on to real/file.
    Link("real/up", "../mine", 0);
    Link("dangling-mine", "real/new", 0);
    const std::string file = root_ / "real/file";
    const std::string real = root_ / "real";
    struct Case {
        std::string path;
        int flags;
        std::string expected;
        int result;  // 0: reached `expected`; else the errno
    };
    // Where an errno is expected, the expected path stays empty, because Reached returns before it
    // looks at it.
    const Case cases[] = {
        {file, O_RDONLY, file, 0},
        {root_ / "mine", O_RDWR, file, 0},
        {root_ / "theirs", O_RDONLY, "", EACCES},
        {root_ / "dir-mine/file", O_RDONLY, file, 0},
        {root_ / "dir-theirs/file", O_RDONLY, "", EACCES},
        {root_ / "chain", O_RDONLY, file, 0},
        {root_ / "chain-to-theirs", O_RDONLY, "", EACCES},
        {root_ / "absolute", O_RDONLY, file, 0},
        {root_ / "dir-mine/sub/../file", O_RDONLY, file, 0},
        {root_ / "real/up", O_RDONLY, file, 0},
        {root_ / "loop-a", O_RDONLY, "", ELOOP},
        {root_ / "real/missing", O_RDONLY, "", ENOENT},
        {root_ / "real/file/below", O_RDONLY, "", ENOTDIR},
        {root_ / "dir-mine", O_PATH | O_DIRECTORY, real, 0},
        {root_ / "dir-mine/", O_RDONLY | O_DIRECTORY, real, 0},
        {root_ / "dir-theirs", O_PATH | O_DIRECTORY, "", EACCES},
        {root_ / "mine", O_PATH | O_DIRECTORY, "", ENOTDIR},
        {root_ / "dangling-mine", O_WRONLY | O_CREAT, root_ / "real/new", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Reached(c.path, c.flags, c.expected), c.result) << c.path;
    // The O_RDWR open of this file must not have truncated it.
    EXPECT_EQ(ReadText(file), "the file");
}

TEST_F(TrustedOpenTest, ForAnotherUserTheirOwnLinksAndRootsAreFollowed) {
    ASSERT_TRUE(CanDropToNobody());
    Link("nobodys", "real/file", kNobody);
    Link("roots", "real/file", 0);
    Link("third-users", "real/file", kThirdUser);
    const std::string file = root_ / "real/file";
    const auto open = [&](const std::string& name) {
        // The whole of Reached runs as the other user, so the open is judged against that user and
        // not against root.
        return RunAsNobody([&] { return Reached(root_ / name, O_RDONLY, file); });
    };
    EXPECT_EQ(open("nobodys"), 0);
    EXPECT_EQ(open("roots"), 0);
    EXPECT_EQ(open("third-users"), EACCES);
    // From the working directory, as a relative name.
    EXPECT_EQ(RunAsNobody([&] {
                  // -2 keeps a failed chdir apart from an errno and from the -1 for a wrong file.
                  return ::chdir(root_.path().c_str()) == 0 ? Reached("third-users", O_RDONLY, file)
                                                            : -2;
              }),
              EACCES);
}

TEST_F(TrustedOpenTest, WhereOpenat2IsRefusedEveryOpenTakesTheWalk) {
    Link("mine", "real/file", 0);
    Link("theirs", "real/file", kNobody);
    const std::string file = root_ / "real/file";
    ASSERT_EQ(
        WithoutOpenat2([] {
            // The null argument and zero size make the call fail in any case; only EPERM shows
            // that the filter answered it.
            return ::syscall(SYS_openat2, AT_FDCWD, "/", nullptr, 0) < 0 && errno == EPERM ? 0 : 1;
        }),
        0)
        << "the filter is not in place";
    EXPECT_EQ(WithoutOpenat2([&] { return Reached(file, O_RDONLY, file); }), 0);
    EXPECT_EQ(WithoutOpenat2([&] { return Reached(root_ / "mine", O_RDONLY, file); }), 0);
    EXPECT_EQ(WithoutOpenat2([&] { return Reached(root_ / "theirs", O_RDONLY, file); }), EACCES);
    EXPECT_EQ(WithoutOpenat2([&] { return Reached(root_ / "real/none", O_RDONLY, file); }), ENOENT);
}

}  // namespace
}  // namespace areaflag::testing
