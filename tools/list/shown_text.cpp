#include "shown_text.h"

#include "arguments.h"
#include "platform/text_encoding.h"

namespace areaflag::list {

namespace {

const std::string CutMark = "...";

// The columns a unit takes: one for each character, so one for every byte that does not
// continue a UTF-8 sequence; a console of code page 437 shows every byte as one.
std::size_t ColumnsOf(const std::string& unit, TextForm form) {
    if (form == TextForm::ConsoleBytes)
        return unit.size();
    std::size_t columns = 0;
    for (const char c : unit)
        columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return columns;
}

}  // namespace

TextForm TextFormOf(const Arguments& args) {
    // The board's texts show as the characters DOS showed for them where the output can
    // show them: in a UTF-8 locale spelt in UTF-8, in a console of code page 437 as the
    // bytes they are.
    if (args.raw)
        return TextForm::Escaped;
    if (platform::EncodingOfLocale() == TextEncoding::Utf8)
        return TextForm::CodePage437;
    return platform::OutputShowsCodePage437() ? TextForm::ConsoleBytes : TextForm::Escaped;
}

std::vector<std::string> ShownUnitsOf(const std::string& bytes, TextForm form) {
    std::vector<std::string> units = ShownCellUnits(bytes, TextEncoding::Ascii);
    if (form == TextForm::Escaped)
        return units;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80)
            continue;
        units[i].clear();
        if (form == TextForm::CodePage437)
            platform::AppendCodePage437Character(units[i], byte);
        else
            units[i] = std::string(1, static_cast<char>(byte));
    }
    return units;
}

std::string ShownTextOf(const std::string& bytes, TextForm form) {
    std::string shown;
    for (const std::string& unit : ShownUnitsOf(bytes, form))
        shown += unit;
    return shown;
}

std::string CutToColumns(const std::vector<std::string>& units, std::size_t columns,
                         TextForm form) {
    std::size_t total = 0;
    for (const std::string& unit : units)
        total += ColumnsOf(unit, form);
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
        if (used + ColumnsOf(unit, form) > room)
            break;
        shown += unit;
        used += ColumnsOf(unit, form);
    }
    return shown + CutMark;
}

}  // namespace areaflag::list
