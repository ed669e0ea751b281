#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace areaflag::fuzz {

// A property of the code under test that an input broke: the fuzzer keeps the input as a
// crash and stops.
[[noreturn]] inline void PropertyBroken(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
    std::abort();
}

// Takes bytes off the front of a fuzz input; past its end every read gives zeros.
struct InputReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t next = 0;

    std::size_t Left() const { return size - next; }

    std::uint8_t Byte() { return next < size ? data[next++] : 0; }

    std::uint16_t Word() {
        const std::uint16_t low = Byte();
        return static_cast<std::uint16_t>(low | (Byte() << 8));
    }

    std::string Bytes(std::size_t count) {
        if (count > Left())
            count = Left();
        std::string taken(reinterpret_cast<const char*>(data + next), count);
        next += count;
        return taken;
    }

    std::string Rest() { return Bytes(Left()); }
};

}  // namespace areaflag::fuzz

#define FUZZ_REQUIRE(condition)                                               \
    do {                                                                      \
        if (!(condition))                                                     \
            ::areaflag::fuzz::PropertyBroken(#condition, __FILE__, __LINE__); \
    } while (false)
