#pragma once

#include <cstdint>

#include "areastore/area_record.h"
#include "text/text.h"

namespace areaflag {

// Read and change single fields of a record. A setter changes only its own field's bytes
// (a flag setter only its bit). A text setter takes the caller's text and shortens it to
// the field's maximum, so the caller sees what was stored.

Text GetShortText(const AreaRecord& record);
void SetShortText(AreaRecord& record, Text& text);  // at most 40 bytes

Text GetLongText1(const AreaRecord& record);
Text GetLongText2(const AreaRecord& record);
Text GetLongText3(const AreaRecord& record);
Text GetLongText4(const AreaRecord& record);
Text GetLongText5(const AreaRecord& record);
void SetLongText1(AreaRecord& record, Text& text);  // at most 80 bytes, as the others
void SetLongText2(AreaRecord& record, Text& text);
void SetLongText3(AreaRecord& record, Text& text);
void SetLongText4(AreaRecord& record, Text& text);
void SetLongText5(AreaRecord& record, Text& text);

// Lines 1 to 10; any other k reads as the empty text and stores nothing (the caller's
// text is shortened all the same).
Text GetTextLine(const AreaRecord& record, std::int16_t k);
void SetTextLine(AreaRecord& record, std::int16_t k, Text& text);

std::int16_t GetWord1(const AreaRecord& record);
std::int16_t GetWord2(const AreaRecord& record);
std::int16_t GetWord3(const AreaRecord& record);
std::int16_t GetWord4(const AreaRecord& record);
void SetWord1(AreaRecord& record, std::int16_t value);
void SetWord2(AreaRecord& record, std::int16_t value);
void SetWord3(AreaRecord& record, std::int16_t value);  // only 0 and 1 are stored
void SetWord4(AreaRecord& record, std::int16_t value);

// Bits 0 to 4 of Flags: a getter gives 0 or 1; a setter clears the bit for 0, sets it for
// 1 and changes nothing for any other value.
std::int16_t GetFlagBit0(const AreaRecord& record);
std::int16_t GetFlagBit1(const AreaRecord& record);
std::int16_t GetFlagBit2(const AreaRecord& record);
std::int16_t GetFlagBit3(const AreaRecord& record);
std::int16_t GetFlagBit4(const AreaRecord& record);
void SetFlagBit0(AreaRecord& record, std::int16_t value);
void SetFlagBit1(AreaRecord& record, std::int16_t value);
void SetFlagBit2(AreaRecord& record, std::int16_t value);
void SetFlagBit3(AreaRecord& record, std::int16_t value);
void SetFlagBit4(AreaRecord& record, std::int16_t value);

}  // namespace areaflag
