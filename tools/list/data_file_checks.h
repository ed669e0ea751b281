#pragma once

#include <cstdint>
#include <string>

#include "store_adapter.h"

namespace areaflag::list {

// "12 areas", "1 area".
std::string AreasWords(std::int32_t areas);

// Why a data file that opened has no area to show: empty, or shorter than one record.
std::string NoRecordWords(const DataFile& file);

// One line on standard error for each part of the file that no area row shows: bytes
// after the last whole record, records after the highest area number.
void NoteWhatIsNotListed(const std::string& name, const DataFile& file);

}  // namespace areaflag::list
