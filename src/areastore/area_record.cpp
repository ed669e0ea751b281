/*
 * Reads and changes the fields of one record directly in its raw bytes, at the offsets fixed by
 * the header, without touching a file. A text setter cuts the caller's text, joins a NUL to it and
 * passes both to WriteField, which pads with blanks; the text getters undo this through ReadField.
 * Numbers are put together byte by byte, and the flags share one byte that is changed under a
 * mask. The offsets are used without a bounds check, so they must come from the header's constants
 * or from a line number that has been checked first.
 */
#include "areastore/area_record.h"

#include <algorithm>

#include "areastore/area_sites.h"
#include "failure/failure_table.h"

namespace areaflag {

namespace {

// The bytes that a text read drops at the end of a field: blank and NUL.
const Text BlankAndNul{' ', '\0'};

// Every fixed text field of the record, for the clear.
constexpr TextField EveryTextField[] = {
    ShortText,         LongText1,        LongText2,        LongText3,        LongText4,
    LongText5,         TextLineField(1), TextLineField(2), TextLineField(3), TextLineField(4),
    TextLineField(5),  TextLineField(6), TextLineField(7), TextLineField(8), TextLineField(9),
    TextLineField(10), Filler,
};

}  // namespace

// Adds no NUL of its own: a caller that wants one includes it in the bytes. For a width of 41,
// "AB" and a NUL copy 3 bytes and leave 38 blanks.
void WriteField(AreaRecord& record, TextField field, const Text& bytes) {
    const std::size_t used = std::min(bytes.size(), field.width);
    unsigned char* start = record.bytes.data() + field.offset;
    std::copy_n(reinterpret_cast<const unsigned char*>(bytes.data()), used, start);
    std::fill(start + used, start + field.width, static_cast<unsigned char>(' '));
}

// The end is trimmed of blanks and NULs in one pass, so "AB", NUL and 38 blanks give "AB". Blanks
// that a stored value had at either end are therefore lost on reading.
Text ReadField(const AreaRecord& record, TextField field) {
    const Text raw(reinterpret_cast<const char*>(record.bytes.data() + field.offset), field.width);
    return TrimLeadingSpaces(TrimTrailingAny(raw, BlankAndNul));
}

void ClearRecord(AreaRecord& record) {
    // One NUL, not a text of length zero, which would leave the fields all blanks with no NUL.
    const Text empty(1, '\0');
    // The text fields cover 0 to 1255 and Filler 1274 to 4095; with the fill of the 18 bytes
    // between them, no byte of the earlier content is left.
    for (const TextField& field : EveryTextField) {
        WriteField(record, field, empty);
    }
    // Word1, Word2, Word3, Flags, Byte1 to Byte9 and Word4 lie together from 1256 to 1273.
    std::fill(record.bytes.begin() + Word1Offset, record.bytes.begin() + Filler.offset,
              static_cast<unsigned char>(0));
}

namespace {

// Each maximum is one below its field's width (41 and 81), which keeps room for the NUL. A larger
// value here would make WriteField drop the NUL of a full text.
constexpr int ShortTextMaximum = 40;
constexpr int LongTextMaximum = 80;

// Step one of every text setter: the caller's text cut to the field's maximum.
void ShortenTo(Text& text, int maximum) {
    if (TextLength(text) > maximum) {
        text = LeftText(text, maximum, AreaStoreSite(AreaStorePosition::ShortenText));
    }
}

// Step two: the (already shortened) text and its NUL at the start of the field.
void StoreText(AreaRecord& record, TextField field, const Text& text) {
    // The NUL is joined before the record is touched, so a failed join leaves the field as it was.
    // A text of 80 bytes and its NUL fill a field of 81 exactly, with no blanks.
    const Text nul(1, '\0');
    WriteField(record, field,
               JoinText(text, nul, AreaStoreSite(AreaStorePosition::AppendNul),
                        Words("cannot store a text field: ") +
                            FailureNumberWords(FailureNumber::TextTooLong)));
}

void SetText(AreaRecord& record, TextField field, Text& text, int maximum) {
    ShortenTo(text, maximum);
    StoreText(record, field, text);
}

// The low byte comes first whatever the host's byte order; bytes FF FF make 65535, which becomes
// -1 as a signed number.
std::int16_t GetWord(const AreaRecord& record, std::size_t offset) {
    const unsigned value = record.bytes[offset] | (record.bytes[offset + 1] << 8);
    return static_cast<std::int16_t>(value);
}

// Split as an unsigned value so that the shift brings in no sign bits: -2 is FFFE and is stored as
// FE, then FF.
void SetWord(AreaRecord& record, std::size_t offset, std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    record.bytes[offset] = static_cast<unsigned char>(bits & 0xFF);
    record.bytes[offset + 1] = static_cast<unsigned char>(bits >> 8);
}

std::int16_t GetFlagBit(const AreaRecord& record, int bit) {
    return static_cast<std::int16_t>((record.bytes[FlagsOffset] >> bit) & 1);
}

// The mask leaves the other bits alone: with flags 0x05, setting bit 1 gives 0x07 and clearing bit
// 0 gives 0x04.
void SetFlagBit(AreaRecord& record, int bit, std::int16_t value) {
    const auto mask = static_cast<unsigned char>(1u << bit);
    unsigned char& flags = record.bytes[FlagsOffset];
    if (value == 0) {
        flags = static_cast<unsigned char>(flags & ~mask);
    } else if (value == 1) {
        flags = static_cast<unsigned char>(flags | mask);
    }
}

// Must hold before TextLineField is used, which checks nothing itself: k = 11 would give offset
// 1256, where Word1 lies, and k = 0 would give 365, the start of LongText5.
bool IsTextLine(std::int16_t k) {
    return k >= 1 && k <= TextLineCount;
}

}  // namespace

Text GetShortText(const AreaRecord& record) {
    return ReadField(record, ShortText);
}
void SetShortText(AreaRecord& record, Text& text) {
    SetText(record, ShortText, text, ShortTextMaximum);
}

Text GetLongText1(const AreaRecord& record) {
    return ReadField(record, LongText1);
}
Text GetLongText2(const AreaRecord& record) {
    return ReadField(record, LongText2);
}
Text GetLongText3(const AreaRecord& record) {
    return ReadField(record, LongText3);
}
Text GetLongText4(const AreaRecord& record) {
    return ReadField(record, LongText4);
}
Text GetLongText5(const AreaRecord& record) {
    return ReadField(record, LongText5);
}
void SetLongText1(AreaRecord& record, Text& text) {
    SetText(record, LongText1, text, LongTextMaximum);
}
void SetLongText2(AreaRecord& record, Text& text) {
    SetText(record, LongText2, text, LongTextMaximum);
}
void SetLongText3(AreaRecord& record, Text& text) {
    SetText(record, LongText3, text, LongTextMaximum);
}
void SetLongText4(AreaRecord& record, Text& text) {
    SetText(record, LongText4, text, LongTextMaximum);
}
void SetLongText5(AreaRecord& record, Text& text) {
    SetText(record, LongText5, text, LongTextMaximum);
}

Text GetTextLine(const AreaRecord& record, std::int16_t k) {
    if (!IsTextLine(k))
        return Text();
    return ReadField(record, TextLineField(k));
}

void SetTextLine(AreaRecord& record, std::int16_t k, Text& text) {
    // The caller's text is shortened before the line number is looked at.
    ShortenTo(text, LongTextMaximum);
    if (IsTextLine(k))
        StoreText(record, TextLineField(k), text);
}

std::int16_t GetWord1(const AreaRecord& record) {
    return GetWord(record, Word1Offset);
}
std::int16_t GetWord2(const AreaRecord& record) {
    return GetWord(record, Word2Offset);
}
std::int16_t GetWord3(const AreaRecord& record) {
    return GetWord(record, Word3Offset);
}
std::int16_t GetWord4(const AreaRecord& record) {
    return GetWord(record, Word4Offset);
}
void SetWord1(AreaRecord& record, std::int16_t value) {
    SetWord(record, Word1Offset, value);
}
void SetWord2(AreaRecord& record, std::int16_t value) {
    SetWord(record, Word2Offset, value);
}
void SetWord3(AreaRecord& record, std::int16_t value) {
    // Another value leaves the stored number as it is. GetWord3 makes no such check, so a record
    // read with a 5 there still gives 5.
    if (value >= 0 && value <= 1)
        SetWord(record, Word3Offset, value);
}
void SetWord4(AreaRecord& record, std::int16_t value) {
    SetWord(record, Word4Offset, value);
}

std::int16_t GetFlagBit0(const AreaRecord& record) {
    return GetFlagBit(record, 0);
}
std::int16_t GetFlagBit1(const AreaRecord& record) {
    return GetFlagBit(record, 1);
}
std::int16_t GetFlagBit2(const AreaRecord& record) {
    return GetFlagBit(record, 2);
}
std::int16_t GetFlagBit3(const AreaRecord& record) {
    return GetFlagBit(record, 3);
}
std::int16_t GetFlagBit4(const AreaRecord& record) {
    return GetFlagBit(record, 4);
}
// Bits 5 to 7 of the flag byte have no setter; they keep their value through all of these and
// become 0 in ClearRecord.
void SetFlagBit0(AreaRecord& record, std::int16_t value) {
    SetFlagBit(record, 0, value);
}
void SetFlagBit1(AreaRecord& record, std::int16_t value) {
    SetFlagBit(record, 1, value);
}
void SetFlagBit2(AreaRecord& record, std::int16_t value) {
    SetFlagBit(record, 2, value);
}
void SetFlagBit3(AreaRecord& record, std::int16_t value) {
    SetFlagBit(record, 3, value);
}
void SetFlagBit4(AreaRecord& record, std::int16_t value) {
    SetFlagBit(record, 4, value);
}

}  // namespace areaflag
