#pragma once

#include "areastore/area_file.h"
#include "console/console.h"
#include "driver/main_sites.h"
#include "driver/run_effects.h"
#include "platform/locks.h"
#include "text/text.h"

namespace areaflag {

// What a lock of the whole data file is taken for.
enum class WholeFileLock : std::uint8_t { ForBackup, ForRun };

// The failure for a lock of the whole data file that another program or run holds (or a
// break key stopped the wait for): at `position`, the data file at `hostPath`, and the
// holder where the system said.
[[noreturn]] void RaiseHeldLock(WholeFileLock lock, MainPosition position, const BoardFiles& files,
                                const std::string& hostPath, const platform::LockOutcome& outcome);

// One run per board at a time. On the data file that the count has just opened, takes the
// lock that only another run of the program takes and holds it in the store until the run
// ends; when another run holds it, failure 70 before anything is copied or changed, naming
// the data file and, where the system says, the other run's process id. A board program
// that locks the whole file (or a wide range of it) is waited for up to the store's
// `lockWaitSeconds`, `console` (when there is one) shown first; failure 70 at the same
// place when it holds on, in words that name another program. The lock is taken through
// `effects`.
void LockBoardForRun(AreaStore& store, Console* console, RunEffects& effects);

// When the file that was backed up is not the one the count opened (another program put
// a new file under the name in between), the run lock moves to it, held through the
// store's open handle of it; failure 70 as above when another run or program holds that one.
void KeepBoardLockOnBackedUpFile(AreaStore& store, RunEffects& effects);

}  // namespace areaflag
