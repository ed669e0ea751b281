#include "platform/posix/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/host_paths.h"
#include "platform/posix/refusal_from_errno.h"

namespace areaflag::platform::posix {

namespace {

// A DOS-style name taken apart: the host directory it starts from ("" for the working
// directory) and its non-empty components.
struct NameParts {
    Refusal refusal = Refusal::None;
    std::string base;
    std::vector<std::string> components;
    bool namesDirectory = false;  // the name ends in a separator, or is a drive or root alone
};

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The name a missing file is created under: DOS keeps every name in upper case, and so do
// the emulators that run a board's DOS programs on this system. Only a-z change.
std::string AsciiUpperName(const std::string& name) {
    std::string upper = name;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

// `dir` is "" for the working directory.
std::string Join(const std::string& dir, const std::string& component) {
    if (dir.empty())
        return component;
    if (dir.back() == '/')
        return dir + component;
    return dir + '/' + component;
}

std::string AsHostDirectory(const std::string& dir) {
    return dir.empty() ? std::string(".") : dir;
}

// Where a DOS-style name starts on the host: the directory ("" for the working
// directory) and the position of its first component.
struct NameStart {
    Refusal refusal = Refusal::None;
    std::string base;
    std::size_t pos = 0;
    bool onDrive = false;
};

NameStart StartOfName(const std::string& dosName) {
    NameStart start;
    for (const char c : dosName) {
        if (c == '*' || c == '?' || c == '\0') {
            start.refusal = Refusal::BadFileName;
            return start;
        }
    }
    if (dosName.size() >= 2 && dosName[1] == ':' && IsAsciiLetter(dosName[0])) {
        std::string variable = "AREAFLAG_DRIVE_";
        variable += static_cast<char>(AsciiLower(dosName[0]) - 'a' + 'A');
        const char* mapped = std::getenv(variable.c_str());
        if (mapped == nullptr || *mapped == '\0') {
            start.refusal = Refusal::DriveInvalid;
            return start;
        }
        start.base = mapped;
        start.pos = 2;
        start.onDrive = true;
    } else if (!dosName.empty() && IsSeparator(dosName[0])) {
        // One character appended rather than a string literal assigned: the same text, in a
        // form that g++ 12's -Wrestrict does not misread as an overlapping copy in a
        // release build.
        start.base.push_back('/');
    }
    return start;
}

// Calls take(position, length) for each non-empty run of bytes between separators from
// `pos` on, in order. A drive's directory is the top of that drive: ".." there stays where
// it is, as it does at the root, so that no name leaves the directory the drive is mapped
// to; such a ".." is left out.
template <typename Take>
void ForEachComponent(const std::string& dosName, std::size_t pos, bool onDrive, Take take) {
    std::size_t depth = 0;
    while (pos < dosName.size()) {
        std::size_t end = pos;
        while (end < dosName.size() && !IsSeparator(dosName[end]))
            ++end;
        const std::size_t at = pos;
        const std::size_t length = end - at;
        pos = end + 1;
        if (length == 0)
            continue;
        const bool dot = length == 1 && dosName[at] == '.';
        const bool dotDot = length == 2 && dosName[at] == '.' && dosName[at + 1] == '.';
        if (onDrive && dotDot) {
            if (depth == 0)
                continue;
            --depth;
        } else if (!dot) {
            ++depth;
        }
        take(at, length);
    }
}

bool EndsInSeparator(const std::string& name) {
    return !name.empty() && IsSeparator(name.back());
}

NameParts SplitName(const std::string& dosName) {
    NameParts parts;
    NameStart start = StartOfName(dosName);
    parts.refusal = start.refusal;
    if (parts.refusal != Refusal::None)
        return parts;
    parts.base = std::move(start.base);
    parts.components.reserve(8);
    ForEachComponent(dosName, start.pos, start.onDrive, [&](std::size_t at, std::size_t length) {
        parts.components.push_back(dosName.substr(at, length));
    });
    parts.namesDirectory = parts.components.empty() || EndsInSeparator(dosName);
    return parts;
}

struct Entry {
    Refusal refusal = Refusal::None;
    bool found = false;
    std::string path;
};

// Finds `component` in directory `dir`: by its exact name, else the lowest entry in byte
// order whose name differs only in the case of ASCII letters.
Entry FindEntry(const std::string& dir, const std::string& component) {
    Entry entry;
    entry.path = Join(dir, component);
    struct stat info {};
    if (::lstat(entry.path.c_str(), &info) == 0) {
        entry.found = true;
        return entry;
    }
    if (errno != ENOENT) {
        entry.refusal = RefusalFromErrno(errno);
        return entry;
    }
    // The all-upper-case spelling, the one DOS gives every name, is the lowest in byte
    // order of all the spellings that differ only in the case of ASCII letters: when it
    // exists, it is what the listing would find, and the directory need not be read.
    const std::string upper = AsciiUpperName(component);
    if (upper != component) {
        std::string upperPath = Join(dir, upper);
        if (::lstat(upperPath.c_str(), &info) == 0) {
            entry.found = true;
            entry.path = std::move(upperPath);
            return entry;
        }
    }
    DIR* listing = ::opendir(AsHostDirectory(dir).c_str());
    if (listing == nullptr) {
        // A directory that can be searched but not listed: only exact names are found.
        // Any other reason (no descriptor or memory left, an I/O error) is the refusal
        // itself, not a name that is missing.
        if (errno == ENOENT || errno == ENOTDIR)
            entry.refusal = Refusal::PathNotFound;
        else if (errno != EACCES)
            entry.refusal = RefusalFromErrno(errno);
        return entry;
    }
    std::string best;
    while (const dirent* item = ::readdir(listing)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        if (SameLetters(name, component) && (best.empty() || name < best))
            best = name;
    }
    ::closedir(listing);
    if (!best.empty()) {
        entry.found = true;
        entry.path = Join(dir, best);
    }
    return entry;
}

}  // namespace

bool SameLetters(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

ResolvedName LiteralHostPath(const std::string& dosName) {
    ResolvedName literal;
    NameStart start = StartOfName(dosName);
    literal.refusal = start.refusal;
    if (literal.refusal != Refusal::None)
        return literal;
    // Built in one string without taking the name apart, as the data file is opened once
    // per area: each component joined as Join does, with one "/" unless the path is empty
    // or already ends in one.
    std::string& path = literal.hostPath;
    path = std::move(start.base);
    path.reserve(path.size() + dosName.size() + 1);
    bool anyComponent = false;
    ForEachComponent(dosName, start.pos, start.onDrive, [&](std::size_t at, std::size_t length) {
        if (!path.empty() && path.back() != '/')
            path += '/';
        path.append(dosName, at, length);
        anyComponent = true;
    });
    if (anyComponent && EndsInSeparator(dosName))
        path += '/';
    return literal;
}

ResolvedName ResolveDosName(const std::string& dosName) {
    ResolvedName resolved;
    const NameParts parts = SplitName(dosName);
    if (parts.refusal != Refusal::None) {
        resolved.refusal = parts.refusal;
        return resolved;
    }
    if (!parts.base.empty() && !IsDirectory(parts.base)) {
        // A drive mapped to nothing usable; the root always exists.
        resolved.refusal = Refusal::DriveInvalid;
        resolved.hostPath = parts.base;
        return resolved;
    }
    if (dosName.empty()) {
        resolved.refusal = Refusal::FileNotFound;
        return resolved;
    }
    std::string dir = parts.base;
    const std::size_t count = parts.components.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& component = parts.components[i];
        const bool last = i + 1 == count && !parts.namesDirectory;
        if (component == ".")
            continue;
        if (component == "..") {
            dir = Join(dir, component);
            continue;
        }
        const Entry entry = FindEntry(dir, component);
        if (entry.refusal != Refusal::None) {
            resolved.refusal = entry.refusal;
            resolved.hostPath = entry.path;
            return resolved;
        }
        if (!entry.found) {
            resolved.refusal = last ? Refusal::FileNotFound : Refusal::PathNotFound;
            resolved.hostPath = last ? Join(dir, AsciiUpperName(component)) : entry.path;
            return resolved;
        }
        if (last) {
            resolved.hostPath = entry.path;
            resolved.exists = true;
            return resolved;
        }
        if (!IsDirectory(entry.path)) {
            resolved.refusal = Refusal::PathNotFound;
            resolved.hostPath = entry.path;
            return resolved;
        }
        dir = entry.path;
    }
    // The name ends in a directory: the drive, the root, ".", ".." or a trailing separator.
    resolved.hostPath = AsHostDirectory(dir);
    resolved.exists = true;
    return resolved;
}

}  // namespace areaflag::platform::posix
