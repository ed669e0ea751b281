#include "shown_text.h"

#include "arguments.h"
#include "platform/code_page_437.h"
#include "platform/text_encoding.h"

namespace areaflag::list {

namespace {

const std::string CutMark = "...";

// The columns a unit takes: one for each character, so one for every byte that does not
// continue a UTF-8 sequence.
std::size_t ColumnsOf(const std::string& unit) {
    std::size_t columns = 0;
    for (const char c : unit)
        columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return columns;
}

}  // namespace

TextForm TextFormOf(const Arguments& args) {
    // The board's texts show as the characters DOS showed for them where the locale can
    // show them: a UTF-8 one.
    return !args.raw && platform::EncodingOfLocale() == TextEncoding::Utf8 ? TextForm::CodePage437
                                                                           : TextForm::Escaped;
}

std::vector<std::string> ShownUnitsOf(const std::string& bytes, TextForm form) {
    std::vector<std::string> units = ShownCellUnits(bytes, TextEncoding::Ascii);
    if (form == TextForm::CodePage437) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if (byte >= 0x80) {
                units[i].clear();
                platform::AppendCodePage437Character(units[i], byte);
            }
        }
    }
    return units;
}

std::string ShownTextOf(const std::string& bytes, TextForm form) {
    std::string shown;
    for (const std::string& unit : ShownUnitsOf(bytes, form))
        shown += unit;
    return shown;
}

std::string CutToColumns(const std::vector<std::string>& units, std::size_t columns) {
    std::size_t total = 0;
    for (const std::string& unit : units)
        total += ColumnsOf(unit);
    std::string shown;
    if (total <= columns) {
        for (const std::string& unit : units)
            shown += unit;
        return shown;
    }
    if (columns < CutMark.size())
        return CutMark.substr(0, columns);
    const std::size_t room = columns - CutMark.size();
    std::size_t used = 0;
    for (const std::string& unit : units) {
        if (used + ColumnsOf(unit) > room)
            break;
        shown += unit;
        used += ColumnsOf(unit);
    }
    return shown + CutMark;
}

}  // namespace areaflag::list
