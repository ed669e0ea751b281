// The mark that tells areaflag-cmd's file from any other program's: the two halves of the
// platform's mark joined, kept in the file whether or not anything reads it, so that a run
// that only looks at COMSPEC can know it names this interpreter.
#include <array>
#include <cstddef>

#include "platform/interpreter_kind.h"

namespace areaflag::cmd {

namespace {

constexpr std::array<char, platform::InterpreterMarkLength> JoinedMark() {
    std::array<char, platform::InterpreterMarkLength> mark{};
    std::size_t at = 0;
    for (std::size_t i = 0; i + 1 < sizeof platform::InterpreterMarkHead; ++i)
        mark[at++] = platform::InterpreterMarkHead[i];
    for (std::size_t i = 0; i + 1 < sizeof platform::InterpreterMarkTail; ++i)
        mark[at++] = platform::InterpreterMarkTail[i];
    return mark;
}

}  // namespace

// Nothing refers to it: `used` keeps the compiler and the link-time optimiser from
// dropping it.
extern const std::array<char, platform::InterpreterMarkLength> InterpreterMark;
[[gnu::used]] const std::array<char, platform::InterpreterMarkLength> InterpreterMark =
    JoinedMark();

}  // namespace areaflag::cmd
