// What the process needs from its start to its end besides files and the screen: the clock
// of the frames' pace and the waits, the console's encoding and the board's code page 437,
// the standard streams and the lines written to standard output and error, the words of a
// run ended from outside, and the command tail of the system's command line.
#include "platform/ending_signals.h"
#include "platform/standard_streams.h"
#include "platform/steady_clock.h"
#include "platform/text_encoding.h"

#include <clocale>

#include "platform/waits.h"
#include "platform/win32/command_line.h"
#include "platform/win32/windows_api.h"
#include "platform/win32/write_fully.h"

namespace areaflag::platform {

std::int64_t SteadyMicroseconds() {
    LARGE_INTEGER count{};
    LARGE_INTEGER frequency{};
    ::QueryPerformanceCounter(&count);
    ::QueryPerformanceFrequency(&frequency);
    if (frequency.QuadPart <= 0)
        return 0;
    const std::int64_t whole = count.QuadPart / frequency.QuadPart;
    const std::int64_t rest = count.QuadPart % frequency.QuadPart;
    return whole * 1000000 + rest * 1000000 / frequency.QuadPart;
}

void PauseMicroseconds(long microseconds) {
    ::Sleep(static_cast<DWORD>(microseconds < 1000 ? 1 : microseconds / 1000));
}

TextEncoding EncodingOfLocale() {
    return ::GetConsoleOutputCP() == CP_UTF8 ? TextEncoding::Utf8 : TextEncoding::Ascii;
}

bool OutputShowsCodePage437() {
    // A file or a pipe is no console, whatever code page the console beside it has: what
    // is written there is read later, by programs that take the bytes as ANSI text.
    DWORD mode = 0;
    if (::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) == 0 ||
        ::GetConsoleOutputCP() != 437)
        return false;
    // A C runtime may hand a console its text as characters of its own locale rather than
    // as bytes; told that the bytes are code page 437's, it hands them on as those
    // characters either way.
    std::setlocale(LC_CTYPE, ".437");
    return true;
}

// The board's code page 437 text for the tools, through the system's own code page tables.
void AppendCodePage437Character(std::string& out, unsigned char byte) {
    const char in = static_cast<char>(byte);
    wchar_t wide = 0;
    char utf8[4];
    int bytes = 0;
    if (::MultiByteToWideChar(437, 0, &in, 1, &wide, 1) == 1)
        bytes = ::WideCharToMultiByte(CP_UTF8, 0, &wide, 1, utf8, sizeof utf8, nullptr, nullptr);
    if (bytes > 0)
        out.append(utf8, static_cast<std::size_t>(bytes));
    else
        out += '?';  // a system without the table: the byte cannot be named
}

// On Windows a missing standard handle is no handle at all: a file the program opens
// never takes its place, so there is nothing to stand in for it.
void OpenMissingStandardStreams() {}

void WriteOutputLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    WriteToStandardHandle(STD_OUTPUT_HANDLE, text);
}

void WriteErrorLine(const std::string& line) {
    WriteToStandardHandle(STD_ERROR_HANDLE, line + "\r\n");
}

// Only a console has a screen buffer; a file, a pipe or NUL has none.
OutputTerminal StandardOutputTerminal() {
    OutputTerminal terminal;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_OUTPUT_HANDLE), &info))
        return terminal;
    terminal.isTerminal = true;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    if (columns > 0)
        terminal.columns = static_cast<std::size_t>(columns);
    return terminal;
}

// Windows has no SIGTERM or SIGHUP. What ends a run from outside there is the console's
// close, logoff and shutdown events, which the break-key handler leaves at their default:
// the process ends without words, and with a console window the console itself is gone.
// A run under the task scheduler is ended by TerminateProcess, which runs no handler at
// all. The words are kept nowhere, then.
void SetEndingWords(const std::string&, const std::string&) {}

void SetEndingWords(const AreaEndingWords&) {}

void NoteAreaDone(std::int32_t) {}

std::string TailAfterProgramName(const std::string& commandLine) {
    std::size_t at = 0;
    if (!commandLine.empty() && commandLine[0] == '"') {
        const std::size_t closing = commandLine.find('"', 1);
        at = closing == std::string::npos ? commandLine.size() : closing + 1;
    } else {
        at = commandLine.find_first_of(" \t");
        if (at == std::string::npos)
            at = commandLine.size();
    }
    return commandLine.substr(at);
}

}  // namespace areaflag::platform
