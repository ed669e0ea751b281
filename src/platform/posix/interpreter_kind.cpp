// COMSPEC judged by what it is: the start's own answer for a name it would refuse, else the
// file exec would reach (every link followed), read for areaflag-cmd's mark.
#include "platform/interpreter_kind.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <array>
#include <memory>

#include "platform/access_checks.h"
#include "platform/posix/host_paths.h"
#include "platform/posix/linux_features.h"
#include "platform/posix/retry.h"
#include "platform/posix/unique_fd.h"

namespace areaflag::platform {

namespace {

// The first bytes of an ELF file that tell what runs it: magic, class (32 or 64 bits),
// byte order, and at 16 to 19 the type and the machine.
constexpr std::size_t ElfHeadBytes = 20;
using ElfHead = std::array<unsigned char, ElfHeadBytes>;

// Reads the first bytes of `fd`; false when the file is shorter.
bool ReadHead(int fd, ElfHead& head) {
    std::size_t done = 0;
    while (done < head.size()) {
        const ssize_t got = posix::RetryOnInterrupt(
            [&] { return ::pread(fd, head.data() + done, head.size() - done, done); });
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Whether the head is that of an ELF executable or shared object this system's kernel
// runs as it runs the program itself: same class, byte order and machine.
bool IsOwnElfExecutable(const ElfHead& head) {
    ElfHead own{};
    const posix::UniqueFd self(posix::OpenOwnExecutable());
    if (!self.IsOpen() || !ReadHead(self.Get(), own))
        own = {};
    constexpr unsigned char Magic[] = {0x7F, 'E', 'L', 'F'};
    for (std::size_t i = 0; i < sizeof Magic; ++i) {
        if (head[i] != Magic[i])
            return false;
    }
    // Type 2 is an executable, 3 a shared object (a position-independent executable);
    // the byte order of the field is the file's own (5: 1 little, 2 big endian).
    const unsigned type = head[5] == 1 ? head[16] | head[17] << 8 : head[17] | head[16] << 8;
    if (type != 2 && type != 3)
        return false;
    if (own[0] != Magic[0])
        return true;  // the program's own file cannot be read: the magic and type must do
    return head[4] == own[4] && head[5] == own[5] && head[18] == own[18] && head[19] == own[19];
}

// A program of more than this is no areaflag-cmd; its bytes are not read.
constexpr off_t LargestInterpreter = off_t{64} << 20;

bool CarriesMark(int fd) {
    InterpreterMarkSearch search;
    const auto piece = std::make_unique<char[]>(64 * 1024);
    off_t at = 0;
    while (!search.found() && at < LargestInterpreter) {
        const ssize_t got =
            posix::RetryOnInterrupt([&] { return ::pread(fd, piece.get(), 64 * 1024, at); });
        if (got <= 0)
            break;
        search.Feed(std::string_view(piece.get(), static_cast<std::size_t>(got)));
        at += got;
    }
    return search.found();
}

// The path with every link followed, or as the start would take it when that fails.
std::string FollowedPath(const std::string& program) {
    const std::unique_ptr<char, decltype(&::free)> real(::realpath(program.c_str(), nullptr),
                                                        &::free);
    return real ? std::string(real.get()) : posix::AbsoluteHostPath(program);
}

}  // namespace

// The mark is only as strong as its place: a file must be an executable of the system's
// own format and carry the whole mark. A script that prints the mark, a text file or a
// copy of dash is never taken for areaflag-cmd; an ELF file made on purpose to carry it
// would be, as would be any program that links the whole mark in. That is the limit of a
// judgement made without running the program, and it is enough to tell a mistaken COMSPEC
// from the interpreter the program ships.
InterpreterIdentity IdentifyInterpreter(const std::string& program) {
    InterpreterIdentity identity;
    InterpreterRun start = StartAnswerOf(program);
    if (start.refusal != Refusal::None) {
        identity = RefusedStartIdentity(start);
        identity.hostPath = identity.kind == InterpreterKind::Missing ? std::move(start.hostPath)
                                                                      : FollowedPath(program);
        return identity;
    }
    identity.hostPath = FollowedPath(program);
    // Opened as exec would find it; O_NONBLOCK keeps a name swapped for a FIFO meanwhile
    // from hanging the look. A program that may be run but not read stays unknown.
    const posix::UniqueFd file(
        ::open(program.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat info {};
    if (!file.IsOpen() || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return identity;
    ElfHead head{};
    if (ReadHead(file.Get(), head) && IsOwnElfExecutable(head) && CarriesMark(file.Get()))
        identity.kind = InterpreterKind::AreaflagCmd;
    return identity;
}

}  // namespace areaflag::platform
