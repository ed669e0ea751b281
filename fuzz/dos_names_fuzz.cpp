// The DOS-name resolver on arbitrary names, over a small fixed tree made at start-up: the
// working directory, two drives mapped into the tree, a drive mapped to a file, one to a
// missing directory, one set empty, and the rest unset. A model of the naming rules walks
// the same tree in memory; the resolver must agree with it on the kind of refusal, on
// what was found (case-insensitively, the exact name first, else the lowest in byte
// order) and on where a missing file would be created (its name in ASCII upper case). It
// must also be deterministic, and a literal host path that exists must name what the
// resolver finds.
//
// Names that would leave the tree (a host path from the root, or ".." above the working
// directory) are asked on drive C instead, so that nothing outside the tree is looked at.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/posix/dos_names.h"
#include "platform/refusal.h"

namespace {

using areaflag::platform::Refusal;
using areaflag::platform::posix::LiteralHostPath;
using areaflag::platform::posix::ResolvedName;
using areaflag::platform::posix::ResolveDosName;

// The tree, below its temporary root; directories end in "/".
const char* const TreeEntries[] = {
    "work/",
    "work/run.cfg",
    "work/My Run.CFG",
    "work/Sub/",
    "work/Sub/Note.TXT",
    "work/sub/",
    "work/sub/other",
    "c/",
    "c/BBS/",
    "c/BBS/MWORK/",
    "c/BBS/MWORK/FAREA.DAT",
    "c/BBS/MWORK/farea.001",
    "c/BBS/mwork/",
    "c/BBS/mwork/extra",
    "c/BBS/RUN.CFG",
    "c/bbs",
    "c/DATA",
    "c/Data",
    "c/data/",
    "c/data/inner",
    "c/a b/",
    "c/a b/x.y.z",
    "c/...",
};

const char* const WorkingDirectory = "work";

struct Drive {
    char letter;
    const char* underRoot;  // nullptr: set to the empty text
};

// C and D are directories of the tree (D inside C); E is a file; F does not exist; G is
// set but empty. Every other drive is unset.
const Drive Drives[] = {
    {'C', "c"}, {'D', "c/BBS"}, {'E', "c/BBS/MWORK/FAREA.DAT"}, {'F', "missing"}, {'G', nullptr},
};

struct Node {
    bool directory = false;
    std::map<std::string, Node> children;
};

struct Tree {
    std::string root;  // the real path of the temporary root
    Node top;
    std::size_t nameMax = 255;
    int homeDirectory = -1;  // where the fuzzer itself runs
};

Tree& TheTree() {
    static Tree tree;
    return tree;
}

using NodePath = std::vector<std::string>;

NodePath Split(const std::string& path) {
    NodePath parts;
    std::string part;
    for (char c : path) {
        if (c == '/') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

const Node* Find(const NodePath& path) {
    const Node* node = &TheTree().top;
    for (const std::string& part : path) {
        const auto child = node->children.find(part);
        if (child == node->children.end())
            return nullptr;
        node = &child->second;
    }
    return node;
}

std::string RealPathOf(const NodePath& path) {
    std::string real = TheTree().root;
    for (const std::string& part : path)
        real += "/" + part;
    return real;
}

void RemoveTree() {
    const Tree& tree = TheTree();
    constexpr std::size_t count = sizeof TreeEntries / sizeof TreeEntries[0];
    for (std::size_t i = count; i-- > 0;) {
        const std::string path = tree.root + "/" + TreeEntries[i];
        if (path.back() == '/')
            ::rmdir(path.c_str());
        else
            ::unlink(path.c_str());
    }
    ::rmdir(tree.root.c_str());
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
            return false;
    }
    return true;
}

bool HasBadCharacter(const std::string& name) {
    for (char c : name) {
        if (c == '*' || c == '?' || c == '\0')
            return true;
    }
    return false;
}

bool HasDrive(const std::string& name) {
    return name.size() >= 2 && name[1] == ':' && IsAsciiLetter(name[0]);
}

std::vector<std::string> Components(const std::string& text) {
    std::vector<std::string> components;
    std::string component;
    for (char c : text) {
        if (IsSeparator(c)) {
            if (!component.empty())
                components.push_back(component);
            component.clear();
        } else {
            component += c;
        }
    }
    if (!component.empty())
        components.push_back(component);
    return components;
}

// A name without a drive that would look outside the working directory.
bool LeavesWorkingDirectory(const std::string& name) {
    if (HasDrive(name))
        return false;
    if (!name.empty() && IsSeparator(name[0]))
        return true;
    long depth = 0;
    for (const std::string& component : Components(name)) {
        if (component == "..") {
            if (--depth < 0)
                return true;
        } else if (component != ".") {
            ++depth;
        }
    }
    return false;
}

// The drive's directory in the tree; false for a drive that is no directory there.
bool DriveDirectory(char letter, NodePath& base) {
    for (const Drive& drive : Drives) {
        if (drive.letter != AsciiUpper(letter) || drive.underRoot == nullptr)
            continue;
        base = Split(drive.underRoot);
        const Node* node = Find(base);
        return node != nullptr && node->directory;
    }
    return false;
}

bool DriveVariableSet(char letter) {
    for (const Drive& drive : Drives) {
        if (drive.letter == AsciiUpper(letter))
            return drive.underRoot != nullptr;
    }
    return false;
}

// What the naming rules say of a name on the tree.
struct ModelAnswer {
    Refusal refusal = Refusal::None;
    NodePath found;         // refusal None: what the name names
    NodePath directory;     // FileNotFound: where the file would be created ...
    std::string component;  // ... under this name, as written (created in upper case)
};

ModelAnswer ModelOf(const std::string& name) {
    ModelAnswer answer;
    if (HasBadCharacter(name)) {
        answer.refusal = Refusal::BadFileName;
        return answer;
    }
    NodePath current = Split(WorkingDirectory);
    std::string rest = name;
    const bool onDrive = HasDrive(name);
    if (onDrive) {
        if (!DriveDirectory(name[0], current)) {
            answer.refusal = Refusal::DriveInvalid;
            return answer;
        }
        rest = name.substr(2);
    } else if (name.empty()) {
        answer.refusal = Refusal::FileNotFound;
        answer.directory = current;
        return answer;
    }
    const std::vector<std::string> components = Components(rest);
    const bool namesDirectory = components.empty() || IsSeparator(rest.back());
    const std::size_t top = current.size();
    for (std::size_t i = 0; i < components.size(); ++i) {
        const std::string& component = components[i];
        const bool last = i + 1 == components.size() && !namesDirectory;
        if (component == ".")
            continue;
        if (component == "..") {
            // A drive's directory is the top of the drive; the working directory is
            // never left (such names were moved to drive C).
            if (current.size() > top || !onDrive)
                current.pop_back();
            continue;
        }
        if (component.size() > TheTree().nameMax) {
            answer.refusal = Refusal::PathNotFound;  // a name too long for the system
            return answer;
        }
        const Node* directory = Find(current);
        const std::string* match = nullptr;
        if (directory->children.count(component) != 0) {
            match = &directory->children.find(component)->first;
        } else {
            for (const auto& [entry, node] : directory->children) {
                if (SameIgnoringCase(entry, component)) {
                    match = &entry;  // the map runs in byte order: the first is the lowest
                    break;
                }
            }
        }
        if (match == nullptr) {
            answer.refusal = last ? Refusal::FileNotFound : Refusal::PathNotFound;
            answer.directory = current;
            answer.component = component;
            return answer;
        }
        current.push_back(*match);
        if (last) {
            answer.found = current;
            return answer;
        }
        if (!Find(current)->directory) {
            answer.refusal = Refusal::PathNotFound;
            return answer;
        }
    }
    answer.found = current;
    return answer;
}

std::string RealPath(const std::string& path) {
    char* real = ::realpath(path.empty() ? "." : path.c_str(), nullptr);
    if (real == nullptr)
        return "(no real path)";
    std::string text = real;
    ::free(real);
    return text;
}

bool Same(const ResolvedName& a, const ResolvedName& b) {
    return a.refusal == b.refusal && a.hostPath == b.hostPath && a.exists == b.exists;
}

// Everything the checks need that depends on the working directory, taken inside it.
struct Observed {
    ResolvedName resolved;
    ResolvedName again;
    ResolvedName literal;
    std::string resolvedReal;  // real path of what was found
    std::string createIn;      // FileNotFound: real path of the directory ...
    std::string createName;    // ... and the last component of hostPath
    bool literalExists = false;
    std::string literalReal;
};

Observed Observe(const std::string& name) {
    Observed seen;
    seen.resolved = ResolveDosName(name);
    seen.again = ResolveDosName(name);
    seen.literal = LiteralHostPath(name);
    if (seen.resolved.exists)
        seen.resolvedReal = RealPath(seen.resolved.hostPath);
    if (seen.resolved.refusal == Refusal::FileNotFound) {
        const std::string& path = seen.resolved.hostPath;
        const std::size_t slash = path.rfind('/');
        seen.createIn = RealPath(slash == std::string::npos ? "." : path.substr(0, slash + 1));
        seen.createName = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    struct stat info {};
    if (seen.literal.refusal == Refusal::None &&
        ::stat(seen.literal.hostPath.c_str(), &info) == 0) {
        seen.literalExists = true;
        seen.literalReal = RealPath(seen.literal.hostPath);
    }
    return seen;
}

void MakeTree() {
    Tree& tree = TheTree();
    const char* tmp = ::getenv("TMPDIR");
    std::string root =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/areaflag-fuzz-names-XXXXXX";
    FUZZ_REQUIRE(::mkdtemp(root.data()) != nullptr);
    tree.root = RealPath(root);
    for (const char* entry : TreeEntries) {
        const std::string path = tree.root + "/" + entry;
        const NodePath parts = Split(entry);
        Node* node = &tree.top;
        for (const std::string& part : parts)
            node = &node->children[part];
        node->directory = path.back() == '/';
        if (node->directory) {
            FUZZ_REQUIRE(::mkdir(path.c_str(), 0755) == 0);
        } else {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            FUZZ_REQUIRE(fd >= 0);
            ::close(fd);
        }
    }
    tree.top.directory = true;
    const long nameMax = ::pathconf(tree.root.c_str(), _PC_NAME_MAX);
    if (nameMax > 0)
        tree.nameMax = static_cast<std::size_t>(nameMax);

    for (char letter = 'A'; letter <= 'Z'; ++letter)
        ::unsetenv((std::string("AREAFLAG_DRIVE_") + letter).c_str());
    for (const Drive& drive : Drives) {
        const std::string value =
            drive.underRoot == nullptr ? std::string() : tree.root + "/" + drive.underRoot;
        ::setenv((std::string("AREAFLAG_DRIVE_") + drive.letter).c_str(), value.c_str(), 1);
    }
    tree.homeDirectory = ::open(".", O_RDONLY | O_DIRECTORY);
    FUZZ_REQUIRE(tree.homeDirectory >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MakeTree();
    std::atexit(RemoveTree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string name(reinterpret_cast<const char*>(data), size);
    if (LeavesWorkingDirectory(name))
        name = "C:" + name;
    const ModelAnswer model = ModelOf(name);

    const Tree& tree = TheTree();
    FUZZ_REQUIRE(::chdir((tree.root + "/" + WorkingDirectory).c_str()) == 0);
    const Observed seen = Observe(name);
    FUZZ_REQUIRE(::fchdir(tree.homeDirectory) == 0);

    FUZZ_REQUIRE(Same(seen.resolved, seen.again));
    FUZZ_REQUIRE((seen.resolved.refusal == Refusal::BadFileName) == HasBadCharacter(name));
    FUZZ_REQUIRE(seen.resolved.refusal == model.refusal);
    FUZZ_REQUIRE(seen.resolved.exists == (model.refusal == Refusal::None));
    if (model.refusal == Refusal::None)
        FUZZ_REQUIRE(seen.resolvedReal == RealPathOf(model.found));
    if (model.refusal == Refusal::FileNotFound) {
        FUZZ_REQUIRE(seen.createIn == RealPathOf(model.directory));
        std::string upper = model.component;
        for (char& c : upper)
            c = AsciiUpper(c);
        FUZZ_REQUIRE(seen.createName == upper);
    }

    // The literal path: the same refusals from the name alone, no backslash left, and,
    // where it exists, the very thing that the resolver finds.
    Refusal literalRefusal = Refusal::None;
    if (HasBadCharacter(name))
        literalRefusal = Refusal::BadFileName;
    else if (HasDrive(name) && !DriveVariableSet(name[0]))
        literalRefusal = Refusal::DriveInvalid;
    FUZZ_REQUIRE(seen.literal.refusal == literalRefusal);
    if (literalRefusal == Refusal::None)
        FUZZ_REQUIRE(seen.literal.hostPath.find('\\') == std::string::npos);
    if (seen.literalExists && model.refusal != Refusal::DriveInvalid) {
        FUZZ_REQUIRE(seen.resolved.exists);
        FUZZ_REQUIRE(seen.literalReal == seen.resolvedReal);
    }
    return 0;
}
