/*
 * Converts a quoted byte name to wide characters and, for a long full path, adds the prefix that
 * lifts the length limit. Short names leave early, and the shape tests that follow rely on the
 * length this guarantees.
 */
#include "platform/win32/system_names.h"

#include "platform/win32/file_names.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

namespace {

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Whether one of the parts between separators is "." or "..", which only the system's
// own rewriting of a name without the prefix resolves.
bool HasDotPart(const std::wstring& name, std::size_t from) {
    std::size_t start = from;
    // Runs one step past the last character, so the end of the name closes the final part as a
    // separator would.
    for (std::size_t at = from; at <= name.size(); ++at) {
        if (at < name.size() && !IsSeparator(name[at]))
            continue;
        const std::wstring part = name.substr(start, at - start);
        if (part == L"." || part == L"..")
            return true;
        start = at + 1;
    }
    return false;
}

std::wstring Backslashed(std::wstring name) {
    for (wchar_t& c : name) {
        if (c == L'/')
            c = L'\\';
    }
    return name;
}

}  // namespace

std::wstring SystemName(const std::string& quotedName) {
    const std::string name = NameWithoutQuotes(quotedName);
    std::wstring wide;
    if (!name.empty()) {
        const int size = static_cast<int>(name.size());
        // The first call only measures; the second fills the resized buffer. A failed measurement
        // leaves the name empty.
        const int length = ::MultiByteToWideChar(CP_ACP, 0, name.data(), size, nullptr, 0);
        wide.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
        if (length > 0)
            ::MultiByteToWideChar(CP_ACP, 0, name.data(), size, wide.data(), length);
    }
    if (wide.size() < MAX_PATH)
        return wide;
    const bool drivePath =
        wide.size() >= 3 &&
        ((wide[0] >= L'A' && wide[0] <= L'Z') || (wide[0] >= L'a' && wide[0] <= L'z')) &&
        wide[1] == L':' && IsSeparator(wide[2]);
    // At least MAX_PATH characters are present here, so indexes 0 to 2 exist. A third character of
    // "?" or "." marks a name that already has a device or literal prefix.
    const bool sharePath = IsSeparator(wide[0]) && IsSeparator(wide[1]) && wide[2] != L'?' &&
                           wide[2] != L'.' && !IsSeparator(wide[2]);
    if (drivePath && !HasDotPart(wide, 3))
        return L"\\\\?\\" + Backslashed(wide);
    // Dropping both leading separators turns "//server/share/a" into "\\?\UNC\server\share\a".
    if (sharePath && !HasDotPart(wide, 2))
        return L"\\\\?\\UNC\\" + Backslashed(wide.substr(2));
    return wide;
}

}  // namespace areaflag::platform
