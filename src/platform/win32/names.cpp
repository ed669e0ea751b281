// How names go to the system on Windows: the names refused before it sees them, the name
// without its double quotes, the wide name of the system's calls, and names in the case the
// file system stores them.
#include "platform/win32/names.h"

#include "platform/files.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

bool IsBadFileName(const std::string& name) {
    const std::size_t start = name.rfind("\\\\?\\", 0) == 0 ? 4 : 0;
    return name.find_first_of(std::string("*?\0", 3), start) != std::string::npos;
}

std::string NameWithoutQuotes(const std::string& name) {
    std::string bare;
    for (const char c : name) {
        if (c != '"')
            bare += c;
    }
    return bare;
}

std::string DirectoryPrefixOf(const std::string& name) {
    const std::size_t separator = name.find_last_of("\\/");
    if (separator != std::string::npos)
        return name.substr(0, separator + 1);
    // "C:NAME" names a file in the current directory of drive C.
    if (name.size() >= 2 && name[1] == ':')
        return name.substr(0, 2);
    return std::string();
}

namespace {

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Whether one of the parts between separators is "." or "..", which only the system's
// own rewriting of a name without the prefix resolves.
bool HasDotPart(const std::wstring& name, std::size_t from) {
    std::size_t start = from;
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
    const bool sharePath = IsSeparator(wide[0]) && IsSeparator(wide[1]) && wide[2] != L'?' &&
                           wide[2] != L'.' && !IsSeparator(wide[2]);
    if (drivePath && !HasDotPart(wide, 3))
        return L"\\\\?\\" + Backslashed(wide);
    if (sharePath && !HasDotPart(wide, 2))
        return L"\\\\?\\UNC\\" + Backslashed(wide.substr(2));
    return wide;
}

namespace {

// The last component of what stands under the name, as the directory holds it; empty when
// nothing does (or the name cannot be looked up). FindFirstFileW reads no wildcard in a
// name that IsBadFileName lets through.
std::string StoredLeafOf(const std::string& name) {
    if (IsBadFileName(name))
        return {};
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(SystemName(name).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return {};
    ::FindClose(search);
    const int length =
        ::WideCharToMultiByte(CP_ACP, 0, found.cFileName, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    std::string leaf(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, found.cFileName, -1, leaf.data(), length, nullptr, nullptr);
    leaf.resize(static_cast<std::size_t>(length - 1));
    return leaf;
}

std::string UpperCaseLeaf(const std::string& name) {
    std::string upper = name;
    for (std::size_t at = DirectoryPrefixOf(name).size(); at < upper.size(); ++at) {
        if (upper[at] >= 'a' && upper[at] <= 'z')
            upper[at] = static_cast<char>(upper[at] - 'a' + 'A');
    }
    return upper;
}

// Where the components of a full path begin: after "C:\" or "\\server\share\"; npos for
// any other form, which is left as it is.
std::size_t FirstComponentOf(const std::string& path) {
    if (path.size() >= 3 && path[1] == ':' && path[2] == '\\')
        return 3;
    if (path.rfind("\\\\", 0) == 0 && path.rfind("\\\\?\\", 0) != 0) {
        const std::size_t server = path.find('\\', 2);
        const std::size_t share =
            server == std::string::npos ? server : path.find('\\', server + 1);
        return share == std::string::npos ? share : share + 1;
    }
    return std::string::npos;
}

}  // namespace

std::string NameAsStored(const std::string& name) {
    const std::string leaf = StoredLeafOf(name);
    return leaf.empty() ? name : DirectoryPrefixOf(name) + leaf;
}

std::string NameToCreate(const std::string& name) {
    const std::string leaf = StoredLeafOf(name);
    return leaf.empty() ? UpperCaseLeaf(name) : DirectoryPrefixOf(name) + leaf;
}

std::string PathAsStored(const std::string& fullPath) {
    std::size_t start = FirstComponentOf(fullPath);
    if (start == std::string::npos)
        return fullPath;
    std::string stored = fullPath.substr(0, start);
    while (start < fullPath.size()) {
        std::size_t end = fullPath.find('\\', start);
        if (end == std::string::npos)
            end = fullPath.size();
        const std::string given = fullPath.substr(start, end - start);
        const std::string leaf = given.empty() ? std::string() : StoredLeafOf(stored + given);
        if (leaf.empty())
            return stored + fullPath.substr(start);  // nothing more exists: the rest as given
        stored += leaf;
        if (end < fullPath.size())
            stored += '\\';
        start = end + 1;
    }
    return stored;
}

RefusalReason ReadOnlyReasonOf(const std::string& name) {
    RefusalReason reason;
    if (IsBadFileName(name))
        return reason;
    const DWORD attributes = ::GetFileAttributesW(SystemName(name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        (attributes & FILE_ATTRIBUTE_READONLY) == 0)
        return reason;
    reason.kind = ReasonKind::ReadOnlyAttribute;
    reason.place = HostPathForName(name);
    reason.number = (attributes & FILE_ATTRIBUTE_HIDDEN) != 0 ? 1 : 0;
    return reason;
}

}  // namespace areaflag::platform
