#pragma once

#include <sys/types.h>

#include <string>

#include "platform/posix/unique_fd.h"

namespace areaflag::platform::posix {

// A new file under a hidden name of its own in a directory, written through Fd() and
// then renamed over its target's name by Commit. Until then it removes itself when it
// goes, so that a failed copy leaves nothing behind.
class TemporaryFile {
  public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    // Creates the file in the directory open as `directoryFd` (which must outlive this
    // object), named "." and the first 40 bytes of `targetName`, "." and six random
    // letters or digits, with `permissions` less the umask, as any new file. Returns 0,
    // or the errno of the refusal.
    int Create(int directoryFd, const std::string& targetName, mode_t permissions);

    int Fd() const { return fd_.Get(); }

    // Closes the file and renames it over `targetName` in the same directory, replacing
    // whatever has that name (a link there is replaced, not followed). Returns 0, or the
    // errno of the refusal, after which the file is removed when this object goes.
    int Commit(const std::string& targetName);

  private:
    int directoryFd_ = -1;
    std::string name_;  // empty: nothing to remove
    UniqueFd fd_;
};

}  // namespace areaflag::platform::posix
