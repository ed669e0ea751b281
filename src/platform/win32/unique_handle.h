#pragma once

#include "platform/unique_owner.h"
#include "platform/win32/windows_api.h"

namespace areaflag::platform {

// Both ways the API has of saying "no handle" (null and INVALID_HANDLE_VALUE) count as
// holding none.
struct HandleTraits {
    using Native = HANDLE;
    static HANDLE None() { return INVALID_HANDLE_VALUE; }
    static bool Holds(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    static bool Close(HANDLE handle) { return ::CloseHandle(handle) != FALSE; }
};

// A Win32 handle that closes itself.
using UniqueHandle = UniqueOwner<HandleTraits>;

}  // namespace areaflag::platform
