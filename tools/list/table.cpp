#include "table.h"

#include <cstdio>

#include "arguments.h"
#include "platform/standard_streams.h"
#include "platform/text_encoding.h"

namespace areaflag::list {

namespace {

// What a terminal that tells no width is taken to be.
constexpr std::size_t DefaultColumns = 80;

}  // namespace

std::size_t OutputTerminalColumns() {
    const platform::OutputTerminal terminal = platform::StandardOutputTerminal();
    if (!terminal.isTerminal)
        return 0;
    return terminal.columns > 0 ? terminal.columns : DefaultColumns;
}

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

namespace {

constexpr std::size_t ColumnGap = 2;

// A cell as wide as its column or wider comes back whole, so an overlong value shifts the rest of
// its line right and loses nothing.
std::string Padded(const std::string& cell, const Column& column) {
    if (cell.size() >= column.width)
        return cell;
    const std::string padding(column.width - cell.size(), ' ');
    return column.alignRight ? padding + cell : cell + padding;
}

// Whether a spreadsheet would take the field for a formula, or for a number that drops
// leading zeros. A negative number ("-2", a Word of --show) is read as what it is.
bool SpreadsheetWouldNotKeep(const std::string& field) {
    if (field.empty())
        return false;
    const auto digitsOnly = [](const std::string& digits) {
        return !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
    };
    // Must come before the test for "-" below: "-2" passes here unchanged, while "-05" and a lone
    // "-" fall through and are marked as text.
    if (field[0] == '-' && digitsOnly(field.substr(1)) && field[1] != '0')
        return false;
    if (std::string("=+-@\t\r").find(field[0]) != std::string::npos)
        return true;
    return field.size() > 1 && field[0] == '0' && digitsOnly(field);
}

}  // namespace

std::string CsvField(const std::string& rawField) {
    // The apostrophe goes on before the quoting, so it ends up inside the quotes: =1,2 becomes
    // "'=1,2".
    const std::string field = SpreadsheetWouldNotKeep(rawField) ? "'" + rawField : rawField;
    if (field.find_first_of(",\"\r\n") == std::string::npos)
        return field;
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

void WriteOut(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

Table::Table(std::vector<Column> columns, std::string textHeader, bool csv, TextForm form,
             std::size_t cutColumns)
    : columns_(std::move(columns)),
      textHeader_(std::move(textHeader)),
      csv_(csv),
      form_(form),
      cutColumns_(cutColumns) {}

void Table::WriteHeader() {
    std::vector<std::string> headers;
    for (const Column& column : columns_)
        headers.push_back(column.header);
    std::string line;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        line += csv_ ? CsvField(headers[i]) + ","
                     : Padded(headers[i], columns_[i]) + std::string(ColumnGap, ' ');
    }
    std::string textHeader = textHeader_;
    if (csv_ && form_ == TextForm::CodePage437)
        textHeader += " (UTF-8)";
    else if (csv_ && form_ == TextForm::ConsoleBytes)
        textHeader += " (code page 437)";
    WriteOut(line + (csv_ ? CsvField(textHeader) : textHeader) + "\n");
}

void Table::WriteRow(const std::vector<std::string>& cells, const std::string& textBytes) {
    std::string line;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const std::string& cell = i < cells.size() ? cells[i] : std::string();
        line +=
            csv_ ? CsvField(cell) + "," : Padded(cell, columns_[i]) + std::string(ColumnGap, ' ');
    }
    if (csv_) {
        line += CsvField(ShownTextOf(textBytes, form_));
    } else if (cutColumns_ == 0) {
        line += ShownTextOf(textBytes, form_);
    } else {
        const std::size_t room = cutColumns_ > line.size() ? cutColumns_ - line.size() : 0;
        line += CutToColumns(ShownUnitsOf(textBytes, form_), room, form_);
    }
    WriteOut(line + "\n");
}

}  // namespace areaflag::list
