#include "areastore/area_record.h"

#include <gtest/gtest.h>

#include "area_test_support.h"

namespace areaflag::testing {
namespace {

// Each setter on records of arbitrary bytes: the expected bytes of its field, no other.
TEST(FieldAccessors, EverySetterChangesOnlyItsOwnField) {
    // The two uniform records complement each other: a stray cleared bit cannot show where every
    // bit is already 0, nor a stray set bit where every bit is 1.
    const std::vector<AreaRecord> records = {RandomRecord(1), RandomRecord(2), CraftedRecord(),
                                             RecordFilledWith(0x00), RecordFilledWith(0xFF)};
    for (const SetterCase& setter : EverySetter()) {
        for (const AreaRecord& original : records) {
            AreaRecord record = original;
            setter.apply(record);
            Bytes expected = BytesOf(original);
            setter.expect(expected, 0);
            EXPECT_EQ(BytesOf(record), expected) << setter.name;
        }
    }
}

TEST(FieldAccessors, TextGettersReadWhatTheSettersStored) {
    struct TextAccessor {
        const char* name;
        void (*set)(AreaRecord&, Text&);
        Text (*get)(const AreaRecord&);
        std::size_t maximum;
    };
    const TextAccessor accessors[] = {
        {"ShortText", SetShortText, GetShortText, 40},
        {"LongText1", SetLongText1, GetLongText1, 80},
        {"LongText2", SetLongText2, GetLongText2, 80},
        {"LongText3", SetLongText3, GetLongText3, 80},
        {"LongText4", SetLongText4, GetLongText4, 80},
        {"LongText5", SetLongText5, GetLongText5, 80},
    };
    for (const TextAccessor& a : accessors) {
        AreaRecord record = RandomRecord(3);
        Text text = "  Games  ";
        a.set(record, text);
        EXPECT_EQ(text, "  Games  ") << a.name;  // within the maximum: the caller's text stays
        EXPECT_EQ(a.get(record), "Games") << a.name;

        Text exact(a.maximum, 'e');
        a.set(record, exact);
        EXPECT_EQ(exact, Text(a.maximum, 'e')) << a.name;
        EXPECT_EQ(a.get(record), exact) << a.name;

        // Longer than the maximum: the first maximum bytes are stored and handed back.
        Text longer = Text(a.maximum, 'a') + "0123456789";
        a.set(record, longer);
        EXPECT_EQ(longer, Text(a.maximum, 'a')) << a.name;
        EXPECT_EQ(a.get(record), Text(a.maximum, 'a')) << a.name;

        // The field is still full of 'a' from the step before, so an empty result proves that the
        // old text no longer shows.
        Text empty;
        a.set(record, empty);
        EXPECT_EQ(a.get(record), Text()) << a.name;
    }
}

TEST(FieldAccessors, EmptyLongTextIsNulThenEightyBlanks) {
    AreaRecord record = RandomRecord(4);
    Text empty;
    SetLongText3(record, empty);
    // These checks cover bytes 203 to 283, 81 bytes for a text of at most 80. The record was
    // random before, so the NUL and the blanks come from the setter.
    EXPECT_EQ(record.bytes[203], 0x00);
    for (std::size_t i = 204; i < 284; ++i)
        ASSERT_EQ(record.bytes[i], ' ') << i;
    EXPECT_EQ(GetLongText3(record), Text());
}

TEST(FieldAccessors, TextLinesOutsideOneToTenReadEmptyAndStoreNothing) {
    AreaRecord record = RecordFilledWith('z');  // every line would read as 81 letters
    // All ten lines are written before any is read, with a different text each, so a line that ran
    // into its neighbour would show.
    for (std::int16_t k = 1; k <= 10; ++k) {
        Text line = "line " + std::to_string(k);
        SetTextLine(record, k, line);
    }
    for (std::int16_t k = 1; k <= 10; ++k)
        EXPECT_EQ(GetTextLine(record, k), "line " + std::to_string(k));

    const AreaRecord before = record;
    // 0 and 11 lie just outside the range; the extremes of the 16-bit type would expose an index
    // calculation that wraps round into the record.
    for (std::int16_t k : {0, 11, -1, 32767, -32768}) {
        EXPECT_EQ(GetTextLine(record, k), Text()) << k;
        Text hundred(100, 'h');
        SetTextLine(record, k, hundred);
        EXPECT_EQ(hundred, Text(80, 'h')) << k;  // shortened even though nothing is stored
        EXPECT_EQ(BytesOf(record), BytesOf(before)) << k;
    }
}

TEST(FieldAccessors, WordsAreSixteenBitLittleEndian) {
    struct WordAccessor {
        const char* name;
        void (*set)(AreaRecord&, std::int16_t);
        std::int16_t (*get)(const AreaRecord&);
        std::size_t offset;
    };
    // Word3, at 1260, is left out because it refuses values other than 0 and 1 and would fail this
    // round trip.
    const WordAccessor words[] = {
        {"Word1", SetWord1, GetWord1, 1256},
        {"Word2", SetWord2, GetWord2, 1258},
        {"Word4", SetWord4, GetWord4, 1272},
    };
    for (const WordAccessor& w : words) {
        AreaRecord record = RecordFilledWith(0);
        for (std::int16_t v : {std::int16_t{0x1234}, std::int16_t{-2}, std::int16_t{-32768},
                               std::int16_t{32767}, std::int16_t{0}}) {
            w.set(record, v);
            EXPECT_EQ(w.get(record), v) << w.name;
        }
        w.set(record, 0x1234);
        EXPECT_EQ(record.bytes[w.offset], 0x34) << w.name;
        EXPECT_EQ(record.bytes[w.offset + 1], 0x12) << w.name;
        // Setting the bytes by hand tests the getter apart from the setter: 00 80 is 0x8000, which
        // must be read as signed, so -32768 and not 32768.
        record.bytes[w.offset] = 0x00;
        record.bytes[w.offset + 1] = 0x80;
        EXPECT_EQ(w.get(record), -32768) << w.name;
    }
}

TEST(FieldAccessors, Word3StoresOnlyZeroAndOne) {
    AreaRecord record = RecordFilledWith(0);
    record.bytes[1260] = 0x07;  // a value the store would never write is still read as it is
    EXPECT_EQ(GetWord3(record), 7);
    // Starting from 7 tells a refusal from a clamp: a setter that forced 2 to 1 or -1 to 0 would
    // change the word.
    for (std::int16_t v : {2, -1, 32767, -32768}) {
        SetWord3(record, v);
        EXPECT_EQ(GetWord3(record), 7) << v;
    }
    SetWord3(record, 1);
    EXPECT_EQ(GetWord3(record), 1);
    SetWord3(record, 0);
    EXPECT_EQ(GetWord3(record), 0);
}

TEST(FieldAccessors, FlagBitsChangeOneBitForZeroAndOneOnly) {
    using FlagSetter = void (*)(AreaRecord&, std::int16_t);
    using FlagGetter = std::int16_t (*)(const AreaRecord&);
    // Both arrays are indexed by bit number, so their entries must stay in the same order; bit 3
    // gives the mask 0x08.
    const FlagSetter setters[] = {SetFlagBit0, SetFlagBit1, SetFlagBit2, SetFlagBit3, SetFlagBit4};
    const FlagGetter getters[] = {GetFlagBit0, GetFlagBit1, GetFlagBit2, GetFlagBit3, GetFlagBit4};
    for (int bit = 0; bit <= 4; ++bit) {
        const auto mask = static_cast<unsigned char>(1u << bit);
        AreaRecord record = RecordFilledWith(0);
        setters[bit](record, 1);
        EXPECT_EQ(record.bytes[1262], mask) << bit;
        EXPECT_EQ(getters[bit](record), 1) << bit;

        record.bytes[1262] = 0xFF;
        setters[bit](record, 0);
        EXPECT_EQ(record.bytes[1262], 0xFF & ~mask) << bit;
        EXPECT_EQ(getters[bit](record), 0) << bit;

        for (unsigned char flags : {0x00, 0xFF, 0xA5}) {
            // These values catch shortcuts: -1 has every bit set, 2 and 16 are themselves the
            // masks of bits 1 and 4, and the low byte of -32768 is 0, which a look at that byte
            // alone would take for a request to clear.
            for (std::int16_t v : {2, -1, 16, -32768}) {
                record.bytes[1262] = flags;
                setters[bit](record, v);
                EXPECT_EQ(record.bytes[1262], flags) << bit << " " << v;
            }
        }
        // Getters see their bit only, whatever the other seven hold.
        record.bytes[1262] = static_cast<unsigned char>(~mask);
        EXPECT_EQ(getters[bit](record), 0) << bit;
    }
    AreaRecord record = RecordFilledWith(0);
    SetFlagBit4(record, 1);
    EXPECT_EQ(record.bytes[1262], 0x10);
    record.bytes[1262] = 0xFF;
    SetFlagBit4(record, 0);
    EXPECT_EQ(record.bytes[1262], 0xEF);
}

TEST(FieldAccessors, EveryGetterIsEmptyOrZeroOnClearedAndNulRecords) {
    AreaRecord cleared = RandomRecord(9);
    ClearRecord(cleared);
    // Two kinds of empty record must read alike: the one ClearRecord makes from random bytes, and
    // one of NUL bytes throughout.
    for (const AreaRecord& record : {cleared, RecordFilledWith(0x00)}) {
        EXPECT_EQ(GetShortText(record), Text());
        for (auto get : {GetLongText1, GetLongText2, GetLongText3, GetLongText4, GetLongText5}) {
            EXPECT_EQ(get(record), Text());
        }
        for (std::int16_t k = 1; k <= 10; ++k)
            EXPECT_EQ(GetTextLine(record, k), Text()) << k;
        for (auto get : {GetWord1, GetWord2, GetWord3, GetWord4, GetFlagBit0, GetFlagBit1,
                         GetFlagBit2, GetFlagBit3, GetFlagBit4}) {
            EXPECT_EQ(get(record), 0);
        }
    }
}

}  // namespace
}  // namespace areaflag::testing
