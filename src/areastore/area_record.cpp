#include "areastore/area_record.h"

#include <algorithm>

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

void WriteField(AreaRecord& record, TextField field, const Text& bytes) {
    const std::size_t used = std::min(bytes.size(), field.width);
    unsigned char* start = record.bytes.data() + field.offset;
    std::copy_n(reinterpret_cast<const unsigned char*>(bytes.data()), used, start);
    std::fill(start + used, start + field.width, static_cast<unsigned char>(' '));
}

Text ReadField(const AreaRecord& record, TextField field) {
    const Text raw(reinterpret_cast<const char*>(record.bytes.data() + field.offset), field.width);
    return TrimLeadingSpaces(TrimTrailingAny(raw, BlankAndNul));
}

void ClearRecord(AreaRecord& record) {
    const Text empty(1, '\0');
    for (const TextField& field : EveryTextField) {
        WriteField(record, field, empty);
    }
    // Word1, Word2, Word3, Flags, Byte1 to Byte9 and Word4 lie together from 1256 to 1273.
    std::fill(record.bytes.begin() + Word1Offset, record.bytes.begin() + Filler.offset,
              static_cast<unsigned char>(0));
}

}  // namespace areaflag
