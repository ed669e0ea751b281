#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/text.h"

namespace areaflag {

// One record of the area data file: 4096 raw bytes, held exactly as read and reached
// through the field offsets below. It is never decoded into fields and encoded again,
// so bytes that no operation touches survive a read, a change and a write unchanged.
constexpr std::size_t AreaRecordSize = 4096;

struct AreaRecord {
    std::array<unsigned char, AreaRecordSize> bytes;
};

// A fixed text field: a value of at most width - 1 bytes, one NUL, then blanks to the end.
struct TextField {
    std::size_t offset;
    std::size_t width;
};

constexpr TextField ShortText{0, 41};
constexpr TextField LongText1{41, 81};
constexpr TextField LongText2{122, 81};
constexpr TextField LongText3{203, 81};
constexpr TextField LongText4{284, 81};
constexpr TextField LongText5{365, 81};

// The ten consecutive text lines, 1 to 10; line k starts at 446 + 81 * (k - 1).
constexpr int TextLineCount = 10;
constexpr TextField TextLineField(int k) {
    return TextField{446 + 81 * static_cast<std::size_t>(k - 1), 81};
}

// The rest of the record after the numbers and bytes, reaching to its last byte.
constexpr TextField Filler{1274, 2822};

// 16-bit signed little-endian numbers, the flag byte and the nine single bytes.
constexpr std::size_t Word1Offset = 1256;
constexpr std::size_t Word2Offset = 1258;
constexpr std::size_t Word3Offset = 1260;
constexpr std::size_t FlagsOffset = 1262;
constexpr std::size_t Byte1Offset = 1263;  // Byte1 to Byte9 at 1263 to 1271
constexpr std::size_t ByteCount = 9;
constexpr std::size_t Word4Offset = 1272;

// Places the bytes at the start of the field and fills the rest with 0x20; bytes beyond
// the field's width are dropped.
void WriteField(AreaRecord& record, TextField field, const Text& bytes);

// The field's bytes with trailing blanks and NULs removed, then leading blanks.
Text ReadField(const AreaRecord& record, TextField field);

// Every text field empty (a NUL, then blanks), every number, flag and single byte 0.
void ClearRecord(AreaRecord& record);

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
