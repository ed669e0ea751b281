// What the runner may do, as far as a file's attributes tell: Windows keeps the rest in
// access lists, which the operations themselves judge.
#include "platform/access_checks.h"

#include "platform/win32/file_names.h"
#include "platform/win32/system_error.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

namespace {

// The attributes, or the refusal of looking them up.
Refusal AttributesOf(const std::string& name, DWORD& attributes) {
    if (IsBadFileName(name))
        return Refusal::BadFileName;
    attributes = ::GetFileAttributesA(NameWithoutQuotes(name).c_str());
    return attributes == INVALID_FILE_ATTRIBUTES ? LastRefusal() : Refusal::None;
}

}  // namespace

Refusal WriteRefusalOf(const std::string& name) {
    DWORD attributes = 0;
    if (const Refusal refusal = AttributesOf(name, attributes); refusal != Refusal::None)
        return refusal;
    if ((attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
        return Refusal::AccessDenied;
    return Refusal::None;
}

Refusal ReplaceRefusalOf(const std::string& name) {
    const std::string directory = DirectoryPrefixOf(name);
    DWORD attributes = 0;
    if (const Refusal refusal = AttributesOf(directory.empty() ? "." : directory, attributes);
        refusal != Refusal::None)
        return refusal;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Refusal::None : Refusal::PathNotFound;
}

Refusal StartRefusalOf(const std::string& program) {
    DWORD attributes = 0;
    if (const Refusal refusal = AttributesOf(program, attributes); refusal != Refusal::None)
        return refusal;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Refusal::AccessDenied : Refusal::None;
}

}  // namespace areaflag::platform
