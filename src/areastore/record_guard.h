#pragma once

#include <cstdint>

#include "areastore/area_file.h"

namespace areaflag {

// What keeps an area of the loop safe from the board's other programs while it is read,
// changed and written back, on the data file just opened for it:
// - the record's 4096 bytes are locked for writing, waited for up to the store's
//   `lockWaitSeconds` while another program holds them, else failure 70 at the lock,
//   before anything of the area is read;
// - the file is no shorter than it was at the open of the area before only because a
//   cut and that area's write made it so: when another program cut the file below the
//   area before while it was written, the write made the file that area's length again,
//   and the records between the cut and it may now hold zeros that were never there,
//   failure 62 at the read, naming them.
// With `deferWhenHeld`, a record that another program holds is not waited for: false
// comes back and nothing is locked, so that the caller can show what it waits for first.
bool GuardAreaRecord(AreaStore& store, std::int16_t n, bool deferWhenHeld = false);

// The same check of the last area's write, once the loop is over, on the file that was
// backed up.
void CheckLastAreaWrite(AreaStore& store);

}  // namespace areaflag
