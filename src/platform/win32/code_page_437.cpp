// The board's code page 437 text for the tools, through the system's own code page tables.
#include "platform/code_page_437.h"

#include "platform/win32/windows_api.h"

namespace areaflag::platform {

void AppendCodePage437Character(std::string& out, unsigned char byte) {
    const char in = static_cast<char>(byte);
    wchar_t wide = 0;
    char utf8[4];
    int bytes = 0;
    if (::MultiByteToWideChar(437, 0, &in, 1, &wide, 1) == 1)
        bytes = ::WideCharToMultiByte(CP_UTF8, 0, &wide, 1, utf8, sizeof utf8, nullptr, nullptr);
    if (bytes > 0)
        out.append(utf8, static_cast<std::size_t>(bytes));
    else
        out += '?';  // a system without the table: the byte cannot be named
}

}  // namespace areaflag::platform
