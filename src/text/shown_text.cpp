/*
 * Maps every byte on its own to a printable form, which ShownUnits keeps as separate strings and
 * ShownText joins. Callers that must cut a text to a width can work on the units.
 */
#include "text/shown_text.h"

#include <cstdio>

namespace areaflag {

namespace {

// Adding 0x40 gives the caret letter: 0x1B becomes "^[". From 0x80 on the result is four
// characters, such as "<9A>".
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

}  // namespace areaflag
