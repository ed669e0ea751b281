// The field accessors on arbitrary records. Every getter reads what the field's bytes say
// by the trim rule (texts) or little-endian order (numbers); one chosen setter, with a
// value and a text from the input, changes only its own field's bytes (a flag setter only
// its bit), stores what the field encoding says, and shortens the caller's text.
//
// Input: setter choice (1 byte), number or line k (2 bytes), text length (2 bytes), the
// text, then the record's bytes; a short record is completed with the cleared record.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "areastore/area_record.h"
#include "fuzz_check.h"
#include "text/text.h"

namespace {

using namespace areaflag;
using areaflag::fuzz::InputReader;

using TextGetter = Text (*)(const AreaRecord&);
using TextSetter = void (*)(AreaRecord&, Text&);
using NumberGetter = std::int16_t (*)(const AreaRecord&);
using NumberSetter = void (*)(AreaRecord&, std::int16_t);

struct TextAccessors {
    TextField field;
    TextGetter get;
    TextSetter set;
};

constexpr TextAccessors TextFields[] = {
    {ShortText, GetShortText, SetShortText}, {LongText1, GetLongText1, SetLongText1},
    {LongText2, GetLongText2, SetLongText2}, {LongText3, GetLongText3, SetLongText3},
    {LongText4, GetLongText4, SetLongText4}, {LongText5, GetLongText5, SetLongText5},
};

struct WordAccessors {
    std::size_t offset;
    NumberGetter get;
    NumberSetter set;
    bool onlyZeroOrOne;
};

constexpr WordAccessors WordFields[] = {
    {1256, GetWord1, SetWord1, false},
    {1258, GetWord2, SetWord2, false},
    {1260, GetWord3, SetWord3, true},
    {1272, GetWord4, SetWord4, false},
};

struct FlagAccessors {
    int bit;
    NumberGetter get;
    NumberSetter set;
};

constexpr FlagAccessors Flags[] = {
    {0, GetFlagBit0, SetFlagBit0}, {1, GetFlagBit1, SetFlagBit1}, {2, GetFlagBit2, SetFlagBit2},
    {3, GetFlagBit3, SetFlagBit3}, {4, GetFlagBit4, SetFlagBit4},
};

constexpr std::size_t FlagsByte = 1262;

// The trim rule of a text field, written out afresh: trailing blanks and NULs go, then
// leading blanks.
Text TrimmedField(const AreaRecord& record, TextField field) {
    std::size_t end = field.offset + field.width;
    while (end > field.offset && (record.bytes[end - 1] == 0x20 || record.bytes[end - 1] == 0))
        --end;
    std::size_t begin = field.offset;
    while (begin < end && record.bytes[begin] == 0x20)
        ++begin;
    return Text(reinterpret_cast<const char*>(record.bytes.data()) + begin, end - begin);
}

std::int16_t StoredWord(const AreaRecord& record, std::size_t offset) {
    return static_cast<std::int16_t>(record.bytes[offset] | (record.bytes[offset + 1] << 8));
}

// True when the records differ nowhere outside [offset, offset + width).
bool SameOutside(const AreaRecord& before, const AreaRecord& after, std::size_t offset,
                 std::size_t width) {
    for (std::size_t i = 0; i < AreaRecordSize; ++i) {
        if ((i < offset || i >= offset + width) && before.bytes[i] != after.bytes[i])
            return false;
    }
    return true;
}

// Every getter reads the record's bytes as they stand and changes none of them.
void CheckGetters(const AreaRecord& record) {
    const AreaRecord copy = record;
    for (const TextAccessors& text : TextFields) {
        const Text value = text.get(record);
        FUZZ_REQUIRE(value == TrimmedField(record, text.field));
        FUZZ_REQUIRE(value.size() <= text.field.width);
    }
    for (int k = 1; k <= TextLineCount; ++k) {
        FUZZ_REQUIRE(GetTextLine(record, static_cast<std::int16_t>(k)) ==
                     TrimmedField(record, TextLineField(k)));
    }
    for (const WordAccessors& word : WordFields)
        FUZZ_REQUIRE(word.get(record) == StoredWord(record, word.offset));
    for (const FlagAccessors& flag : Flags)
        FUZZ_REQUIRE(flag.get(record) == ((record.bytes[FlagsByte] >> flag.bit) & 1));
    FUZZ_REQUIRE(std::memcmp(copy.bytes.data(), record.bytes.data(), AreaRecordSize) == 0);
}

// A text setter: the caller's text cut to the maximum, the field holding it, a NUL and
// blanks, nothing else changed, and the getter giving the trim rule of the stored bytes.
template <typename Getter, typename Setter>
void CheckTextSetter(AreaRecord& record, TextField field, Text text, Getter get, Setter set) {
    const AreaRecord before = record;
    const Text original = text;
    const std::size_t maximum = field.width - 1;
    set(record, text);
    FUZZ_REQUIRE(text == original.substr(0, maximum));
    FUZZ_REQUIRE(SameOutside(before, record, field.offset, field.width));
    const unsigned char* stored = record.bytes.data() + field.offset;
    FUZZ_REQUIRE(std::memcmp(stored, text.data(), text.size()) == 0);
    FUZZ_REQUIRE(stored[text.size()] == 0);
    for (std::size_t i = text.size() + 1; i < field.width; ++i)
        FUZZ_REQUIRE(stored[i] == 0x20);
    FUZZ_REQUIRE(get(record) == TrimmedField(record, field));
}

// SetTextLine: lines 1 to 10 as any text setter; any other k stores nothing but still
// shortens the caller's text.
void CheckTextLine(AreaRecord& record, std::int16_t k, const Text& text) {
    if (k >= 1 && k <= TextLineCount) {
        CheckTextSetter(
            record, TextLineField(k), text, [k](const AreaRecord& r) { return GetTextLine(r, k); },
            [k](AreaRecord& r, Text& t) { SetTextLine(r, k, t); });
        return;
    }
    const AreaRecord before = record;
    Text caller = text;
    SetTextLine(record, k, caller);
    FUZZ_REQUIRE(caller == text.substr(0, 80));
    FUZZ_REQUIRE(std::memcmp(before.bytes.data(), record.bytes.data(), AreaRecordSize) == 0);
    FUZZ_REQUIRE(GetTextLine(record, k).empty());
}

void CheckWordSetter(AreaRecord& record, const WordAccessors& word, std::int16_t value) {
    const AreaRecord before = record;
    const std::int16_t old = word.get(record);
    word.set(record, value);
    FUZZ_REQUIRE(SameOutside(before, record, word.offset, 2));
    const bool stores = !word.onlyZeroOrOne || value == 0 || value == 1;
    FUZZ_REQUIRE(StoredWord(record, word.offset) == (stores ? value : old));
    FUZZ_REQUIRE(word.get(record) == StoredWord(record, word.offset));
}

void CheckFlagSetter(AreaRecord& record, const FlagAccessors& flag, std::int16_t value) {
    const AreaRecord before = record;
    flag.set(record, value);
    FUZZ_REQUIRE(SameOutside(before, record, FlagsByte, 1));
    const unsigned mask = 1u << flag.bit;
    const unsigned changed = before.bytes[FlagsByte] ^ record.bytes[FlagsByte];
    FUZZ_REQUIRE((changed & ~mask) == 0);
    const unsigned bit = (record.bytes[FlagsByte] & mask) != 0 ? 1 : 0;
    const unsigned oldBit = (before.bytes[FlagsByte] & mask) != 0 ? 1 : 0;
    if (value == 0 || value == 1)
        FUZZ_REQUIRE(bit == static_cast<unsigned>(value));
    else
        FUZZ_REQUIRE(bit == oldBit);
    FUZZ_REQUIRE(flag.get(record) == static_cast<std::int16_t>(bit));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputReader in{data, size};
    const std::uint8_t choice = in.Byte();
    const auto number = static_cast<std::int16_t>(in.Word());
    const std::size_t textLength = in.Word() % (MaxTextLength + 1);
    const Text text = in.Bytes(textLength);

    AreaRecord record;
    ClearRecord(record);
    const Text bytes = in.Bytes(AreaRecordSize);
    std::memcpy(record.bytes.data(), bytes.data(), bytes.size());

    CheckGetters(record);
    constexpr std::size_t textCount = sizeof TextFields / sizeof TextFields[0];
    constexpr std::size_t wordCount = sizeof WordFields / sizeof WordFields[0];
    constexpr std::size_t flagCount = sizeof Flags / sizeof Flags[0];
    std::size_t setter = choice % (textCount + 1 + wordCount + flagCount);
    if (setter < textCount) {
        const TextAccessors& field = TextFields[setter];
        CheckTextSetter(record, field.field, text, field.get, field.set);
    } else if ((setter -= textCount) == 0) {
        CheckTextLine(record, number, text);
    } else if (--setter < wordCount) {
        CheckWordSetter(record, WordFields[setter], number);
    } else {
        CheckFlagSetter(record, Flags[setter - wordCount], number);
    }
    CheckGetters(record);
    return 0;
}
