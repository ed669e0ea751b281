// Whether two DOS-style names reach the same file, as the safe copy would find them.
#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "platform/files.h"
#include "platform/posix/dos_names.h"
#include "platform/posix/trusted_open.h"
#include "platform/posix/unique_fd.h"

namespace areaflag::platform {

namespace {

struct Identity {
    bool found = false;
    dev_t device = 0;
    ino_t inode = 0;
};

// The file a name reaches, found as the copy finds its source; nothing in it is read.
Identity IdentityOf(const std::string& name) {
    Identity identity;
    const posix::ResolvedName resolved = posix::ResolveDosName(name);
    if (resolved.refusal != Refusal::None)
        return identity;
    const posix::UniqueFd file(posix::OpenThroughTrustedLinks(resolved.hostPath, O_PATH));
    struct stat info {};
    if (!file.IsOpen() || ::fstat(file.Get(), &info) != 0)
        return identity;
    identity = Identity{true, info.st_dev, info.st_ino};
    return identity;
}

}  // namespace

bool NamesSameFile(const std::string& first, const std::string& second) {
    const Identity a = IdentityOf(first);
    const Identity b = IdentityOf(second);
    return a.found && b.found && a.device == b.device && a.inode == b.inode;
}

}  // namespace areaflag::platform
