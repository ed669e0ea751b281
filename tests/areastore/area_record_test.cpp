#include "areastore/area_record.h"

#include <gtest/gtest.h>

#include "area_test_support.h"

namespace areaflag::testing {
namespace {

Bytes FieldBytes(const AreaRecord& record, std::size_t offset, std::size_t width) {
    return Bytes(record.bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 record.bytes.begin() + static_cast<std::ptrdiff_t>(offset + width));
}

TEST(AreaRecordField, WriteStoresBytesThenBlanksAndDropsExcess) {
    AreaRecord record = RecordFilledWith(0xAA);
    WriteField(record, ShortText, Text("ABC\0", 4));
    Bytes expected{'A', 'B', 'C', 0x00};
    expected.resize(41, ' ');
    EXPECT_EQ(FieldBytes(record, 0, 41), expected);
    EXPECT_EQ(record.bytes[41], 0xAA);  // the next field is untouched
    EXPECT_EQ(ReadField(record, ShortText), "ABC");

    // Forty characters and the NUL fill all 41 bytes; nothing is left for fill.
    const Text forty(40, 'x');
    WriteField(record, ShortText, forty + Text(1, '\0'));
    EXPECT_EQ(record.bytes[39], 'x');
    EXPECT_EQ(record.bytes[40], 0x00);
    EXPECT_EQ(ReadField(record, ShortText), forty);

    // Bytes beyond the width are dropped, not written into the following field.
    WriteField(record, ShortText, Text(60, 'y'));
    EXPECT_EQ(FieldBytes(record, 0, 41), Bytes(41, 'y'));
    EXPECT_EQ(record.bytes[41], 0xAA);
}

TEST(AreaRecordField, ReadTrimsTrailingBlanksAndNulsThenLeadingBlanks) {
    struct Case {
        const char* what;
        Text stored;  // the field's first bytes; the rest of the field is given by fill
        unsigned char fill;
        Text expected;
    };
    const Case cases[] = {
        {"blanks around the value", Text("  ABC  \0", 8), ' ', "ABC"},
        {"inner NUL kept", Text("A\0B\0", 4), ' ', Text("A\0B", 3)},
        {"trailing NULs dropped", Text("AB\0\0\0", 5), ' ', "AB"},
        {"mixed trailing blanks and NULs", Text("AB \0 \0", 6), 0x00, "AB"},
        {"all NULs", Text(), 0x00, Text()},
        {"all blanks", Text(), ' ', Text()},
        {"leading NUL kept", Text("\0XY\0", 4), ' ', Text("\0XY", 3)},
        {"blank then NUL: only the blank goes", Text(" \0 X\0", 5), ' ', Text("\0 X", 3)},
        {"fill other than blanks is part of the value", Text("AB\0", 3), 0xFF,
         Text("AB\0", 3) + Text(38, '\xFF')},
        {"no NUL: every byte", Text(), 'W', Text(41, 'W')},
    };
    for (const Case& c : cases) {
        AreaRecord record = RecordFilledWith(0x55);
        for (std::size_t i = 0; i < 41; ++i) {
            record.bytes[i] =
                i < c.stored.size() ? static_cast<unsigned char>(c.stored[i]) : c.fill;
        }
        EXPECT_EQ(ReadField(record, ShortText), c.expected) << c.what;
    }
}

TEST(AreaRecordField, ReadOfAFieldWithoutNulInTheMiddleOfTheRecord) {
    // A full 81-byte line of letters yields all 81, one more than a setter would store,
    // and nothing of its neighbours.
    AreaRecord record = RecordFilledWith('n');
    for (std::size_t i = 527; i < 608; ++i)
        record.bytes[i] = 'L';
    EXPECT_EQ(ReadField(record, TextField{527, 81}), Text(81, 'L'));
}

TEST(AreaRecordClear, GivesTheClearedRecordByteForByte) {
    for (AreaRecord record : {RandomRecord(7), CraftedRecord(), RecordFilledWith(0x00)}) {
        ClearRecord(record);
        const std::size_t nulAt[] = {0,   41,  122, 203, 284,  365,  446,  527, 608,
                                     689, 770, 851, 932, 1013, 1094, 1175, 1274};
        Bytes expected(4096, ' ');
        for (std::size_t offset : nulAt)
            expected[offset] = 0x00;
        for (std::size_t i = 1256; i <= 1273; ++i)
            expected[i] = 0x00;
        EXPECT_EQ(BytesOf(record), expected);
    }
}

}  // namespace
}  // namespace areaflag::testing
