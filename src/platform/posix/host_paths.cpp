// Host paths: made absolute, and what a name that could not be followed to its end met on
// the way.
#include "platform/posix/host_paths.h"

#include <sys/stat.h>
#include <unistd.h>

namespace areaflag::platform::posix {

namespace {

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `path` begins with `prefix`, ASCII letters in any case, up to a component's end.
bool StartsWithComponents(const std::string& path, const std::string& prefix) {
    if (path.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (AsciiLower(path[i]) != AsciiLower(prefix[i]))
            return false;
    }
    return path.size() == prefix.size() || path[prefix.size()] == '/';
}

}  // namespace

std::string AbsoluteHostPath(const std::string& path) {
    if (path.empty() || path[0] == '/')
        return path;
    std::string directory(4096, '\0');
    if (::getcwd(directory.data(), directory.size()) == nullptr)
        return path;
    directory.resize(directory.find('\0'));
    const std::string relative = path.rfind("./", 0) == 0 ? path.substr(2) : path;
    if (relative == ".")
        return directory;
    return directory == "/" ? "/" + relative : directory + "/" + relative;
}

std::string DriveVariableOf(const std::string& name) {
    const char letter = name.empty() ? 0 : name[0];
    const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    if (!isLetter || name.size() < 2 || name[1] != ':')
        return {};
    return std::string("AREAFLAG_DRIVE_") +
           static_cast<char>(letter >= 'a' ? letter - 'a' + 'A' : letter);
}

void ExplainUnresolved(const std::string& name, const ResolvedName& literal,
                       const ResolvedName& resolved, FileOpen& result) {
    result.refusal = literal.refusal != Refusal::None ? literal.refusal : resolved.refusal;
    if (result.refusal == Refusal::DriveInvalid) {
        result.reason = {ReasonKind::UnmappedDrive, DriveVariableOf(name), 0};
        return;
    }
    if (literal.refusal != Refusal::None)
        return;  // "*", "?" or NUL in it: no host path at all
    if (resolved.refusal == Refusal::FileNotFound) {
        // The directory as found, the missing name as written (not as it would be made).
        result.hostPath = AbsoluteHostPath(DirectoryOf(resolved.hostPath) + "/" +
                                           LastComponentOf(literal.hostPath));
        return;
    }
    result.hostPath = AbsoluteHostPath(literal.hostPath);
    if (resolved.refusal != Refusal::PathNotFound)
        return;
    // The resolver stopped at the first component that is missing or no directory; the
    // rest of the path is the name's own, as written.
    const std::string blockedAt = AbsoluteHostPath(resolved.hostPath);
    struct stat info {};
    const bool isThere = ::lstat(resolved.hostPath.c_str(), &info) == 0;
    result.reason = {isThere ? ReasonKind::NotADirectory : ReasonKind::MissingDirectory, blockedAt,
                     0};
    if (StartsWithComponents(result.hostPath, blockedAt))
        result.hostPath = blockedAt + result.hostPath.substr(blockedAt.size());
}

}  // namespace areaflag::platform::posix
