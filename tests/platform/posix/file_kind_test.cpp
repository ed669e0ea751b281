// What stands under a name, told without opening it.
#include "platform/file_kind.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "file_fixtures.h"

namespace areaflag::testing {
namespace {

using platform::FileKind;

TEST(FileKindTest, EachKindIsFoundThroughTheDosNameAndNeverOpened) {
    TempDir root;
    const ScopedEnv drive("AREAFLAG_DRIVE_C", root.path());
    std::filesystem::create_directories(root / "BBS/mwork/areas");
    WriteText(root / "BBS/mwork/farea.dat", "data");
    // A FIFO without a writer: opening it for reading would wait for one, so a look that
    // opened it would hang here.
    ASSERT_EQ(::mkfifo((root / "BBS/mwork/pipe").c_str(), 0644), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = root / "BBS/mwork/sock";
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    struct Case {
        const char* name;
        FileKind kind;
    };
    const Case cases[] = {
        {"C:\\BBS\\MWORK\\FAREA.DAT", FileKind::Regular},
        {"C:\\BBS\\MWORK\\AREAS", FileKind::Directory},
        {"c:/bbs/mwork/", FileKind::Directory},
        {"C:\\BBS\\MWORK\\PIPE", FileKind::Fifo},
        {"C:\\BBS\\MWORK\\SOCK", FileKind::Socket},
        {"/dev/null", FileKind::Device},
        {"C:\\BBS\\MWORK\\FAREA.001", FileKind::Unknown},     // missing
        {"C:\\BBS\\NOWHERE\\FAREA.DAT", FileKind::Unknown},   // a directory missing
        {"C:\\BBS\\MWORK\\FAREA.DAT\\X", FileKind::Unknown},  // a file on the way
        {"Q:\\BBS\\MWORK\\FAREA.DAT", FileKind::Unknown},     // an unmapped drive
        {"C:\\BBS\\MWORK\\*.DAT", FileKind::Unknown},         // a bad name
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::KindOfFile(c.name), c.kind) << c.name;
    ::close(listener);
}

}  // namespace
}  // namespace areaflag::testing
