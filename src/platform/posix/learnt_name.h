#pragma once

#include <string>

#include "platform/files.h"

namespace areaflag::platform {

// What a prepared name learns on POSIX. `refusal` is set when the text stands for no host
// path at all ("*", "?" or NUL in it, an unmapped drive); `literalPath` is the host path
// it stands for when every component exists as written; `foundPath` the one a lookup
// without regard to case found, serving while the literal one is missing.
//
// Where the system refuses to open a path without following links in one call (on Linux,
// openat2: kernels before 5.6, seccomp filters of container runtimes), the name keeps that
// refusal, learnt at its first open and not asked again, and the directory of the host
// path it opened last, reached once by the careful walk and held open: each later open is
// one call from there, following no link at the file's own name. No component of the
// directory's path is looked at again while that directory serves: one removed is walked
// to afresh, one moved away still serves, and the file opened from it is checked as every
// open is.
struct FileName::Learnt {
    Refusal refusal = Refusal::None;
    std::string literalPath;
    std::string foundPath;
    bool oneCallOpenRefused = false;
    File heldDirectory;
    std::string heldDirectoryPath;  // the host path that led to heldDirectory
};

}  // namespace areaflag::platform
