#pragma once

#include <sys/types.h>

#include <string>

#include "platform/posix/unique_fd.h"

namespace areaflag::platform::posix {

// A new file in a directory, written through Fd() and then renamed over its target's
// name by Commit. Where the file system allows it the file has no name at all until
// Commit (O_TMPFILE), so that a copy killed on the way leaves nothing behind; elsewhere it
// has a hidden name of its own from the start. Until Commit has renamed it, a named file
// removes itself when this object goes, so that a failed copy leaves nothing behind.
class TemporaryFile {
  public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    // Creates the file in the directory open as `directoryFd` (which must outlive this
    // object), with `permissions` less the umask, as any new file. Its hidden name, now or
    // at Commit, is "." and the first 40 bytes of `targetName`, "." and six random letters
    // or digits. Returns 0, or the errno of the refusal.
    int Create(int directoryFd, const std::string& targetName, mode_t permissions);

    int Fd() const { return fd_.Get(); }

    // Gives an unnamed file its hidden name, closes the file and renames it over
    // `targetName` in the same directory, replacing whatever has that name (a link there
    // is replaced, not followed). Returns 0, or the errno of the refusal, after which the
    // named file is removed when this object goes.
    int Commit(const std::string& targetName);

  private:
    // Links the unnamed file into the directory under a hidden name of its own.
    int Name();

    int directoryFd_ = -1;
    std::string prefix_;  // the hidden names' common start
    std::string name_;    // empty: nothing to remove
    UniqueFd fd_;
};

}  // namespace areaflag::platform::posix
