#include "driver/run_program.h"

#include <new>
#include <optional>

#include "areastore/area_file.h"
#include "console/console.h"
#include "console/run_end.h"
#include "console/start_up.h"
#include "driver/batch_run.h"
#include "driver/run_explanation.h"
#include "driver/usage.h"
#include "platform/process.h"
#include "platform/standard_output.h"

namespace areaflag {

int RunProgram(const Text& commandTail) {
    // A tail that asks for the usage or the version is answered before anything of a
    // run happens: no break keys, no screen, no file.
    if (AnswerHelpRequest(commandTail))
        return ExitComplete;
    const platform::BreakKeysIgnored breakKeys;
    RunEnding ending;
    Text lastWords;
    {
        // The normal end of every run is the end of these scopes, in reverse order of
        // their making: the data file closed (with the store), the display given back
        // (with the console). What the screen shows last, the handler in RunToEnd has
        // written before either of them.
        std::optional<Console> console;
        try {
            console = StartUp();
        } catch (const std::bad_alloc&) {
            return ExitStatusFor(FailureNumber::OutOfMemory);  // no screen to report on
        }
        if (!console)
            return ExitCheckMessage;
        AreaStore store;
        ending = RunToEnd(*console, [&] { RunBatch(*console, store, commandTail); });
        try {
            lastWords = LastWords(ending);
        } catch (const std::bad_alloc&) {
            // No memory left for the words: the report on the screen stands alone.
        }
    }
    // Below the screen's last line, once the display is given back; the break keys are
    // restored after it.
    if (!lastWords.empty())
        platform::WriteErrorLine(lastWords);
    return ending.exitStatus;
}

}  // namespace areaflag
