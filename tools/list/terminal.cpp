#include "terminal.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace areaflag::list {

namespace {

// What a terminal that tells no size is taken to be.
constexpr std::size_t DefaultColumns = 80;

}  // namespace

std::size_t OutputTerminalColumns() {
#ifdef _WIN32
    // Only a console has a screen buffer; a file, a pipe or NUL has none.
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_OUTPUT_HANDLE), &info))
        return 0;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? static_cast<std::size_t>(columns) : DefaultColumns;
#else
    if (!::isatty(STDOUT_FILENO))
        return 0;
    struct winsize size {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return DefaultColumns;
#endif
}

}  // namespace areaflag::list
