#pragma once

// Every field of a record by its name, as the area store's accessors read it. Like
// store_adapter.h, a place where areaflag-list meets areaflag's own code.

#include <string>
#include <vector>

#include "areastore/area_record.h"

namespace areaflag::list {

struct NamedField {
    std::string name;   // the field's name: ShortText, TextLine3, Word1, FlagBit4, ...
    std::string value;  // a text's raw bytes, a number in decimal
};

// ShortText, LongText1 to 5, TextLine1 to 10, Word1 to 4 and FlagBit0 to 4, in that
// order.
std::vector<NamedField> NamedFieldsOf(const AreaRecord& record);

}  // namespace areaflag::list
