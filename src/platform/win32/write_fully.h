#pragma once

#include <cstddef>
#include <string>

#include "platform/win32/windows_api.h"

namespace areaflag::platform {

// Writes all of `text` to one of the process's standard handles, going on after partial
// writes; what the system refuses is dropped (there is nobody to tell).
inline void WriteToStandardHandle(DWORD which, const std::string& text) {
    const HANDLE out = ::GetStdHandle(which);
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
