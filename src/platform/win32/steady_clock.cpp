#include "platform/steady_clock.h"
#include "platform/waits.h"

#include "platform/win32/windows_api.h"

namespace areaflag::platform {

std::int64_t SteadyMicroseconds() {
    LARGE_INTEGER count{};
    LARGE_INTEGER frequency{};
    ::QueryPerformanceCounter(&count);
    ::QueryPerformanceFrequency(&frequency);
    if (frequency.QuadPart <= 0)
        return 0;
    // Multiplying only the remainder by 1000000 keeps large counts from overflowing: 25000000
    // ticks at 10000000 per second give 2000000 + 500000.
    const std::int64_t whole = count.QuadPart / frequency.QuadPart;
    const std::int64_t rest = count.QuadPart % frequency.QuadPart;
    return whole * 1000000 + rest * 1000000 / frequency.QuadPart;
}

void PauseMicroseconds(long microseconds) {
    ::Sleep(static_cast<DWORD>(microseconds < 1000 ? 1 : microseconds / 1000));
}

}  // namespace areaflag::platform
