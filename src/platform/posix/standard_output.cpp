/*
 * Gathers each call's lines into one buffer and writes it straight to the standard output or error
 * descriptor.
 */
#include "platform/standard_output.h"

#include <unistd.h>

#include "platform/posix/retry.h"

namespace areaflag::platform {

// Every line gets its own end: "a" and "" give "a\n\n".
void WriteOutputLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    posix::WriteFully(STDOUT_FILENO, text.data(), text.size());
}

void WriteErrorLine(const std::string& line) {
    const std::string text = line + '\n';
    posix::WriteFully(STDERR_FILENO, text.data(), text.size());
}

}  // namespace areaflag::platform
