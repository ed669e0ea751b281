#pragma once

#include <cstdint>

#include "areastore/area_record.h"
#include "platform/files.h"
#include "text/text.h"

namespace areaflag {

// The area store: the one record buffer and the one open data file of the run, which
// closes itself when the store goes. BasePath is the batch driver's: the driver puts
// the base path in force here whenever it changes, and every open uses what is here.
struct AreaStore {
    AreaRecord AreaBuffer{};
    platform::File AreaFile;
    Text BasePath;
};

// Every operation either completes or raises a failure. The numbered ones do nothing at
// all for an area number below 1 and have no upper bound.

// Opens BasePath + "\MWORK\FAREA.DAT" for reading and writing, creating it empty when
// it does not exist; falls back to write-only, then read-only access.
void OpenAreaFile(AreaStore& store);

// Closes the data file; nothing when none is open.
void CloseAreaFile(AreaStore& store);

// The number of whole records in the open data file.
std::int32_t CountAreas(AreaStore& store);

// Record n into AreaBuffer; bytes behind the end of the file read as 0x00.
void ReadRecord(AreaStore& store, std::int16_t n);

// AreaBuffer as record n, all 4096 bytes as they stand.
void WriteRecord(AreaStore& store, std::int16_t n);

void OpenAndReadRecord(AreaStore& store, std::int16_t n);
void WriteRecordAndClose(AreaStore& store, std::int16_t n);
void LoadArea(AreaStore& store, std::int16_t n);
void StoreArea(AreaStore& store, std::int16_t n);

// Clears AreaBuffer and writes it as record n of the open data file; neither opens nor
// closes.
void ClearAndWriteRecord(AreaStore& store, std::int16_t n);

// The data file's name under a base path, nothing inserted or removed between the two.
Text DataFilePath(const Text& basePath);

}  // namespace areaflag
