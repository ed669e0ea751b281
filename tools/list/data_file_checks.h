#pragma once

#include <cstdint>
#include <string>

#include "messages/describe.h"
#include "store_adapter.h"

namespace areaflag::list {

// Why a data file that opened has no area to show: empty, or shorter than one record.
std::string NoRecordWords(const DataFile& file);

// Opens a data file that must hold at least one area. ExitGood, or the exit status after
// the line that says why it cannot be used.
int OpenWithAreas(const std::string& name, DataFile& file);

// Why an area number given on the command line cannot be used: "FIRST (13) is outside the
// file, which holds 12 areas".
std::string OutsideWords(const std::string& label, std::int32_t area, std::int32_t areas);

// One line on standard error for each part of the file that no area row shows: bytes
// after the last whole record, records after the highest area number.
void NoteWhatIsNotListed(const std::string& name, const DataFile& file);

}  // namespace areaflag::list
