#include "terminal.h"

#include "platform/standard_streams.h"

namespace areaflag::list {

namespace {

// What a terminal that tells no width is taken to be.
constexpr std::size_t DefaultColumns = 80;

}  // namespace

std::size_t OutputTerminalColumns() {
    const platform::OutputTerminal terminal = platform::StandardOutputTerminal();
    if (!terminal.isTerminal)
        return 0;
    return terminal.columns > 0 ? terminal.columns : DefaultColumns;
}

}  // namespace areaflag::list
