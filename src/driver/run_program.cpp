#include "driver/run_program.h"

#include <new>
#include <optional>

#include "areastore/area_file.h"
#include "console/console.h"
#include "console/run_end.h"
#include "console/start_up.h"
#include "driver/batch_run.h"
#include "driver/usage.h"
#include "platform/process.h"

namespace areaflag {

int RunProgram(const Text& commandTail) {
    // A tail that asks for the usage or the version is answered before anything of a
    // run happens: no break keys, no screen, no file.
    if (AnswerHelpRequest(commandTail))
        return ExitComplete;
    // The normal end of every run is the end of these scopes, in reverse order
    // of their making: the data file closed (with the store), the display given back
    // (with the console), the break keys restored. What the screen shows last, the
    // handler in RunToEnd has written before any of them.
    const platform::BreakKeysIgnored breakKeys;
    std::optional<Console> console;
    try {
        console = StartUp();
    } catch (const std::bad_alloc&) {
        return ExitStatusFor(FailureNumber::OutOfMemory);  // no screen to report on
    }
    if (!console)
        return ExitCheckMessage;
    AreaStore store;
    return RunToEnd(*console, [&] { RunBatch(*console, store, commandTail); });
}

}  // namespace areaflag
