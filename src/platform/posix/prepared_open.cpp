#include "platform/posix/prepared_open.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/posix/learnt_name.h"
#include "platform/posix/retry.h"
#include "platform/posix/trusted_open.h"

namespace areaflag::platform::posix {

namespace {

// Whether the directory held for `name` is the one that the part of `hostPath` before its
// last "/" (at `slash`) names.
bool HoldsDirectory(const FileName& name, const std::string& hostPath, std::size_t slash) {
    const std::string& held = name.learnt().heldDirectoryPath;
    return name.learnt().heldDirectory.IsOpen() && held.size() == slash &&
           std::memcmp(held.data(), hostPath.data(), slash) == 0;
}

// Walks to the directory `hostPath` names the file in and holds it for `name`.
bool HoldDirectory(FileName& name, const std::string& hostPath, std::size_t slash,
                   RefusalReason& reason) {
    name.learnt().heldDirectory.Close();
    std::string directory(hostPath, 0, slash);
    const int fd = OpenByCarefulWalk(directory.empty() ? "/" : directory,
                                     O_PATH | O_DIRECTORY | O_CLOEXEC, 0, &reason);
    if (fd < 0)
        return false;
    name.learnt().heldDirectory = File(fd, Access::ReadOnly);
    name.learnt().heldDirectoryPath = std::move(directory);
    return true;
}

// The file's own name opened from the held directory, following no link there.
int OpenInHeldDirectory(const FileName& name, const char* fileName, int flags) {
    const int directory = static_cast<int>(name.learnt().heldDirectory.native());
    return RetryOnInterrupt(
        [&] { return ::openat(directory, fileName, flags | O_NOFOLLOW | O_CLOEXEC); });
}

}  // namespace

int OpenPreparedPath(FileName& name, const std::string& hostPath, int flags,
                     RefusalReason& reason) {
    if (!name.learnt().oneCallOpenRefused) {
        const int fd = OpenInOneCallWithoutLinks(hostPath, flags | O_CLOEXEC);
        if (fd >= 0 || (errno != ELOOP && errno != ENOSYS))
            return fd;
        if (errno == ELOOP)
            return OpenByCarefulWalk(hostPath, flags | O_CLOEXEC, 0, &reason);
        name.learnt().oneCallOpenRefused = true;
    }
    // A path that ends in "/" or has no directory part is walked as a whole. The last "/"
    // is looked for behind the held directory's path first, as it is nearly always there.
    const std::size_t held = name.learnt().heldDirectoryPath.size();
    const std::size_t slash = hostPath.size() > held && hostPath[held] == '/' &&
                                      hostPath.find('/', held + 1) == std::string::npos
                                  ? held
                                  : hostPath.rfind('/');
    if (slash == std::string::npos || slash + 1 == hostPath.size())
        return OpenByCarefulWalk(hostPath, flags | O_CLOEXEC, 0, &reason);
    const char* fileName = hostPath.c_str() + slash + 1;
    if (!HoldsDirectory(name, hostPath, slash) && !HoldDirectory(name, hostPath, slash, reason))
        return -1;
    int fd = OpenInHeldDirectory(name, fileName, flags);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        // The held directory may have been removed since it was walked to: the path as it
        // stands now decides, as it would for an open of the whole path.
        if (!HoldDirectory(name, hostPath, slash, reason))
            return -1;
        fd = OpenInHeldDirectory(name, fileName, flags);
    }
    if (fd < 0 && errno == ELOOP) {
        // A link at the file's own name: judged by its owner, as the walk judges any link.
        return OpenByCarefulWalk(hostPath, flags | O_CLOEXEC, 0, &reason);
    }
    return fd;
}

}  // namespace areaflag::platform::posix
