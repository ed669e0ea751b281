#include "platform/standard_output.h"

#include "platform/win32/windows_api.h"

namespace areaflag::platform {

void WriteOutputLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE)
        return;
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD put = 0;
        if (!::WriteFile(out, text.data() + done, static_cast<DWORD>(text.size() - done), &put,
                         nullptr) ||
            put == 0)
            return;
        done += put;
    }
}

}  // namespace areaflag::platform
