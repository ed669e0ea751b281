#pragma once

#include <vector>

#include "areastore/board_files.h"
#include "driver/backup_generations.h"
#include "driver/run_effects.h"
#include "messages/shown_text.h"
#include "platform/files.h"
#include "text/text.h"

namespace areaflag {

// Once the new backup is proven: it is given the rights of the old one kept aside (on
// Windows, it loses the read-only and hidden attributes a copy carried over), through the
// file that was compared, whoever copied it; a board's first backup keeps what its copy
// gave it. A change the system refuses otherwise than for a file system that keeps no
// owners or modes ends the run as a failed backup ("Backup of FAREA.DAT to FAREA.001
// failed!"), with the old backup put back. Returns the notes for the words after the run:
// what the backup could not be given, none when it has it all.
std::vector<Text> KeepOldBackupRights(const BoardFiles& files, const KeptBackup& kept,
                                      const platform::File& provenBackup,
                                      const platform::File& dataFile, TextEncoding encoding,
                                      RunEffects& effects);

}  // namespace areaflag
