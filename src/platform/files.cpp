// What opening and naming files is on every system: a prepared name's copies and moves,
// and the checks an open makes whatever system made it. The system's own part (the
// FileName's constructor, OpenExistingFile and the rest of files.h) is in posix/files.cpp
// and win32/files.cpp.
#include "platform/files.h"

#include <utility>

namespace areaflag::platform {

// A copy is the same name, learning afresh: what the other learnt may not hold for it.
FileName::FileName(const FileName& other) : FileName(other.text_) {}

FileName& FileName::operator=(const FileName& other) {
    if (this != &other)
        *this = FileName(other.text_);
    return *this;
}

FileName::FileName(FileName&& other) noexcept = default;
FileName& FileName::operator=(FileName&& other) noexcept = default;
FileName::~FileName() = default;

FileName MakeFileName(const std::string& name) {
    return FileName(name);
}

// A file that is not the one expected is closed again (with the open that found it) and
// refused: the name leads elsewhere now.
FileOpen OpenFile(FileName& name, Access access, const FileIdentity& expected,
                  const WaitWatch& watch) {
    FileOpen opened = OpenExistingFile(name, access, watch);
    if (opened.refusal != Refusal::None || !expected.known || opened.identity == expected)
        return opened;
    opened.file.Close();
    FileOpen replaced;
    replaced.refusal = Refusal::ReplacedFile;
    replaced.hostPath = HostPathOf(name);
    return replaced;
}

FileOpen OpenFile(const std::string& name, Access access) {
    FileName once = MakeFileName(name);
    return OpenFile(once, access);
}

}  // namespace areaflag::platform
