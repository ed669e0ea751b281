#pragma once

#include <cstdint>

#include "areastore/area_file.h"

namespace areaflag {

// What keeps an area of the loop safe from the board's other programs while it is read,
// changed and written back, on the data file just opened for it:
// - the record's 4096 bytes are locked for writing, waited for up to the store's
//   `lockWaitSeconds` while another program holds them, else failure 70 at the lock,
//   before anything of the area is read;
// - the write of the area before did not set the file's length: when another program cut
//   the file below that area while it was written, the write made the file that area's
//   length again and the bytes between the cut and it are zeros that were never there,
//   failure 62 at the read, naming the areas from the one the cut fell into to the one
//   written. The file is shorter than at that area's open and ends with it; or, when the
//   area was the file's last record (the length tells nothing), the last bytes other than
//   zero that the loop wrote before it now read as zeros.
// With `deferWhenHeld`, a record that another program holds is not waited for: false
// comes back and nothing is locked, so that the caller can show what it waits for first.
bool GuardAreaRecord(AreaStore& store, std::int16_t n, bool deferWhenHeld = false);

// Takes note of what the loop wrote as area n (the record buffer), for the checks above.
void NoteAreaWritten(AreaStore& store, std::int16_t n);

// The same check of the last area's write, once the loop is over, on the file that was
// backed up.
void CheckLastAreaWrite(AreaStore& store);

}  // namespace areaflag
