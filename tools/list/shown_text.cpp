#include "shown_text.h"

#include <cstdio>

namespace areaflag::list {

namespace {

const std::string CutMark = "...";

std::string ShownByte(unsigned char byte) {
    if (byte < 0x20)
        return std::string{'^', static_cast<char>(byte + 0x40)};
    if (byte == 0x7F)
        return "^?";
    if (byte < 0x80)
        return std::string(1, static_cast<char>(byte));
    char hex[8];
    std::snprintf(hex, sizeof hex, "<%02X>", byte);
    return hex;
}

}  // namespace

std::vector<std::string> ShownUnits(const std::string& bytes) {
    std::vector<std::string> units;
    units.reserve(bytes.size());
    for (const char byte : bytes)
        units.push_back(ShownByte(static_cast<unsigned char>(byte)));
    return units;
}

std::string ShownText(const std::string& bytes) {
    std::string shown;
    for (const std::string& unit : ShownUnits(bytes))
        shown += unit;
    return shown;
}

std::string CutToColumns(const std::vector<std::string>& units, std::size_t columns) {
    std::size_t total = 0;
    for (const std::string& unit : units)
        total += unit.size();
    std::string shown;
    if (total <= columns) {
        for (const std::string& unit : units)
            shown += unit;
        return shown;
    }
    if (columns < CutMark.size())
        return CutMark.substr(0, columns);
    const std::size_t room = columns - CutMark.size();
    for (const std::string& unit : units) {
        if (shown.size() + unit.size() > room)
            break;
        shown += unit;
    }
    return shown + CutMark;
}

}  // namespace areaflag::list
