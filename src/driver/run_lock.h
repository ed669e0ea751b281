#pragma once

// What a run waits for and how long: the settings from the environment, the lock that
// keeps a second run off the board, and how the waits are shown.

#include <cstdint>

#include "areastore/area_file.h"
#include "console/console.h"
#include "driver/main_sites.h"
#include "driver/run_effects.h"
#include "platform/locks.h"
#include "platform/waits.h"
#include "text/text.h"

namespace areaflag {

// What the environment sets for a run beside the configuration file:
// - AREAFLAG_BACKUPS, how many backups to keep, FAREA.001 (the newest) to FAREA.00N: 1 to
//   9, 1 when unset;
// - AREAFLAG_LOCK_WAIT, how many seconds to wait for a record that another program holds
//   locked: 0 (not at all) to 86,400, 30 when unset.
// Any other value is failure 5, naming the variable and its value.
struct RunSettings {
    int backups = 1;
    int lockWaitSeconds = 30;
};

RunSettings ReadRunSettings();

// How a run shows its waits for other programs. On a terminal, a line on the row below the
// last one says what it waits for, who holds it and for how long, renewed each second and
// gone when the wait is over. A log (plain lines) gets a line when a wait has lasted a
// second, and one when it ends: the short waits of a busy board, a record held for a few
// milliseconds, fill no log.
class WaitShown final : public platform::WaitObserver {
  public:
    explicit WaitShown(Console& console) : console_(console) {}

    void WaitBegins(const platform::WaitSubject& subject, std::int64_t holder) override;
    void StillWaiting(const platform::WaitSubject& subject, int secondsWaited) override;
    void WaitEnds(const platform::WaitSubject& subject, int secondsWaited,
                  platform::WaitEnd end) override;

  private:
    Console& console_;
    std::int64_t holder_ = 0;
    bool logged_ = false;
};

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
