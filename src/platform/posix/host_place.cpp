#include "platform/host_place.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/posix/dos_names.h"
#include "platform/posix/host_paths.h"

namespace areaflag::platform {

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

// A relative host path as the working directory makes it absolute.
std::string Absolute(const std::string& path) {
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

// The variable that maps the drive a name begins with ("C:" to AREAFLAG_DRIVE_C).
std::string DriveVariableOf(const std::string& name) {
    const char letter = name.empty() ? 0 : name[0];
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')))
        return {};
    return std::string("AREAFLAG_DRIVE_") +
           static_cast<char>(letter >= 'a' ? letter - 'a' + 'A' : letter);
}

}  // namespace

HostPlace PlaceOfName(const std::string& name) {
    HostPlace place;
    const posix::ResolvedName literal = posix::LiteralHostPath(name);
    if (literal.refusal == Refusal::DriveInvalid)
        place.unmappedDrive = DriveVariableOf(name);
    if (literal.refusal != Refusal::None)
        return place;  // "*", "?" or NUL in it, or an unmapped drive
    const posix::ResolvedName resolved = posix::ResolveDosName(name);
    if (resolved.refusal == Refusal::DriveInvalid) {
        place.unmappedDrive = DriveVariableOf(name);
        return place;  // mapped to nothing usable
    }
    if (resolved.refusal == Refusal::None) {
        place.hostPath = Absolute(resolved.hostPath);
        return place;
    }
    if (resolved.refusal == Refusal::FileNotFound) {
        // The directory as found, the missing name as written (not as it would be made).
        place.hostPath = Absolute(posix::DirectoryOf(resolved.hostPath) + "/" +
                                  posix::LastComponentOf(literal.hostPath));
        return place;
    }
    place.hostPath = Absolute(literal.hostPath);
    if (resolved.refusal != Refusal::PathNotFound)
        return place;
    // The resolver stopped at the first component that is missing or no directory; the
    // rest of the path is the name's own, as written.
    place.blockedAt = Absolute(resolved.hostPath);
    struct stat info {};
    place.blockedByFile = ::lstat(resolved.hostPath.c_str(), &info) == 0;
    if (StartsWithComponents(place.hostPath, place.blockedAt))
        place.hostPath = place.blockedAt + place.hostPath.substr(place.blockedAt.size());
    return place;
}

}  // namespace areaflag::platform
