#pragma once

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

}  // namespace areaflag
