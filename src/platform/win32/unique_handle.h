#pragma once

#include <utility>

#include "platform/win32/windows_api.h"

namespace areaflag::platform {

// A Win32 handle that closes itself. Both ways the API has of saying "no handle" (null
// and INVALID_HANDLE_VALUE) count as holding none; a default-made one holds none.
class UniqueHandle {
  public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { Reset(); }

    HANDLE Get() const { return handle_; }
    bool IsOpen() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

    // Gives the handle up without closing it.
    HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

    // Closes the handle held, if any, and holds `handle` instead. A refused close is
    // ignored: the handle is gone either way.
    void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (IsOpen())
            ::CloseHandle(handle_);
        handle_ = handle;
    }

    // Closes the handle held now and tells whether the system took the close without
    // complaint (true when none was held), for a file whose last writes a close can still
    // refuse.
    bool Close() {
        const HANDLE handle = Release();
        return handle == nullptr || handle == INVALID_HANDLE_VALUE ||
               ::CloseHandle(handle) != FALSE;
    }

  private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace areaflag::platform
