// What the runner may do, as far as a file's attributes tell: Windows keeps the rest in
// access lists, which the operations themselves judge. Names are looked up as the run's
// opens take them (SystemName): wide, and with the prefix that lifts the length limit, so
// that a board the run reaches under a long path is judged under the same path.
#include "platform/access_checks.h"

#include "platform/win32/names.h"
#include "platform/win32/system_error.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

namespace {

// The attributes, or the refusal of looking them up.
Refusal AttributesOf(const std::string& name, DWORD& attributes) {
    if (IsBadFileName(name))
        return Refusal::BadFileName;
    attributes = ::GetFileAttributesW(SystemName(name).c_str());
    return attributes == INVALID_FILE_ATTRIBUTES ? LastRefusal() : Refusal::None;
}

AccessAnswer Answer(Refusal refusal, const std::string& name, ReasonKind kind = ReasonKind::None) {
    AccessAnswer answer;
    answer.refusal = refusal;
    answer.reason.kind = kind;
    answer.hostPath = name;
    return answer;
}

}  // namespace

// Looks without opening the file, so None means only that the attributes show no obstacle. The
// directory test comes first, so a read-only directory is reported as a directory.
AccessAnswer WriteAnswerOf(const std::string& name) {
    DWORD attributes = 0;
    if (const Refusal refusal = AttributesOf(name, attributes); refusal != Refusal::None)
        return Answer(refusal, name);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return Answer(Refusal::AccessDenied, name, ReasonKind::Directory);
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return Answer(Refusal::AccessDenied, name, ReasonKind::NotWritable);
    return {};
}

AccessAnswer ReplaceAnswerOf(const std::string& name, std::int64_t bytes) {
    const std::string directory = DirectoryPrefixOf(name);
    const std::string folder = directory.empty() ? "." : directory;
    DWORD attributes = 0;
    // The folder is a directory on the way of the name: missing, it is "path not found",
    // as a file made in it would be refused.
    if (const Refusal refusal = AttributesOf(folder, attributes); refusal != Refusal::None)
        return Answer(refusal == Refusal::FileNotFound ? Refusal::PathNotFound : refusal, folder);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return Answer(Refusal::PathNotFound, folder, ReasonKind::NotADirectory);
    const DWORD target = ::GetFileAttributesW(SystemName(name).c_str());
    if (target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return Answer(Refusal::AccessDenied, name, ReasonKind::Directory);
    ULARGE_INTEGER free{};
    if (::GetDiskFreeSpaceExW(SystemName(folder).c_str(), &free, nullptr, nullptr) &&
        free.QuadPart < static_cast<unsigned long long>(bytes)) {
        AccessAnswer answer = Answer(Refusal::DiskFull, folder, ReasonKind::NoRoom);
        answer.reason.number = bytes;
        return answer;
    }
    return {};
}

// The path is filled in whatever the outcome, so a success carries it too. A directory has
// attributes like a file and has to be sorted out separately.
InterpreterRun StartAnswerOf(const std::string& program) {
    InterpreterRun answer;
    answer.hostPath = program;
    DWORD attributes = 0;
    answer.refusal = AttributesOf(program, attributes);
    if (answer.refusal == Refusal::None && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        answer.refusal = Refusal::AccessDenied;
        answer.reason.kind = ReasonKind::Directory;
    }
    return answer;
}

}  // namespace areaflag::platform
