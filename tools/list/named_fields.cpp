/*
 * Turns a record into an ordered list of names and values by way of the area store's accessors.
 * Texts are passed on as the accessors return them, so making them fit to print is left to the
 * caller.
 */
#include "named_fields.h"

#include <cstdint>

#include "areastore/field_accessors.h"

namespace areaflag::list {

namespace {

// The value is signed: one with all 16 bits set is written as "-1".
NamedField Number(const char* name, std::int16_t value) {
    return {name, std::to_string(value)};
}

}  // namespace

std::vector<NamedField> NamedFieldsOf(const AreaRecord& record) {
    std::vector<NamedField> fields = {
        {"ShortText", GetShortText(record)}, {"LongText1", GetLongText1(record)},
        {"LongText2", GetLongText2(record)}, {"LongText3", GetLongText3(record)},
        {"LongText4", GetLongText4(record)}, {"LongText5", GetLongText5(record)},
    };
    // The name and the accessor share k, which counts from 1, so "TextLine3" holds what
    // GetTextLine returns for 3.
    for (std::int16_t k = 1; k <= TextLineCount; ++k)
        fields.push_back({"TextLine" + std::to_string(k), GetTextLine(record, k)});
    fields.push_back(Number("Word1", GetWord1(record)));
    fields.push_back(Number("Word2", GetWord2(record)));
    fields.push_back(Number("Word3", GetWord3(record)));
    fields.push_back(Number("Word4", GetWord4(record)));
    fields.push_back(Number("FlagBit0", GetFlagBit0(record)));
    fields.push_back(Number("FlagBit1", GetFlagBit1(record)));
    fields.push_back(Number("FlagBit2", GetFlagBit2(record)));
    fields.push_back(Number("FlagBit3", GetFlagBit3(record)));
    fields.push_back(Number("FlagBit4", GetFlagBit4(record)));
    return fields;
}

}  // namespace areaflag::list
