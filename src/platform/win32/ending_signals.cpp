// Windows has no SIGTERM or SIGHUP. What ends a run from outside there is the console's
// close, logoff and shutdown events, which the break-key handler leaves at their default:
// the process ends without words, and with a console window the console itself is gone.
// A run under the task scheduler is ended by TerminateProcess, which runs no handler at
// all. The words are kept nowhere, then.
#include "platform/ending_signals.h"

namespace areaflag::platform {

void SetEndingWords(const std::string&, const std::string&) {}

void SetEndingWords(const AreaEndingWords&) {}

void NoteAreaDone(std::int32_t) {}

}  // namespace areaflag::platform
