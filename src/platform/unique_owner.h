#pragma once

#include <utility>

namespace areaflag::platform {

// Owns one handle of the system (a descriptor, a HANDLE) and closes it when it goes out of
// scope. `Traits` says what the system's handle is and how it closes:
//   using Native = ...;                      the handle's type
//   static Native None();                    the value held when none is
//   static bool Holds(Native);               whether a value is an open handle
//   static bool Close(Native);               closes it; whether the system took the close
// A refused close on the way out is ignored: the handle is gone either way, and nothing
// that closes it can do anything about it. A default-made owner holds none.
template <typename Traits>
class UniqueOwner {
  public:
    using Native = typename Traits::Native;

    UniqueOwner() = default;
    explicit UniqueOwner(Native handle) : handle_(handle) {}
    UniqueOwner(UniqueOwner&& other) noexcept : handle_(other.Release()) {}
    UniqueOwner& operator=(UniqueOwner&& other) noexcept {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    UniqueOwner(const UniqueOwner&) = delete;
    UniqueOwner& operator=(const UniqueOwner&) = delete;
    ~UniqueOwner() { Reset(); }

    Native Get() const { return handle_; }
    bool IsOpen() const { return Traits::Holds(handle_); }

    // Gives the handle up without closing it.
    Native Release() { return std::exchange(handle_, Traits::None()); }

    // Closes the handle held, if any, and holds `handle` instead.
    void Reset(Native handle = Traits::None()) {
        if (IsOpen())
            Traits::Close(handle_);
        handle_ = handle;
    }

    // Closes the handle held now and tells whether the system took the close without
    // complaint (true when none was held), for a file whose last writes a close can still
    // refuse.
    bool Close() {
        const Native handle = Release();
        return !Traits::Holds(handle) || Traits::Close(handle);
    }

  private:
    Native handle_ = Traits::None();
};

}  // namespace areaflag::platform
