#include "table.h"

#include <cstdio>

#include "shown_text.h"

namespace areaflag::list {

namespace {

constexpr std::size_t ColumnGap = 2;

std::string Padded(const std::string& cell, const Column& column) {
    if (cell.size() >= column.width)
        return cell;
    const std::string padding(column.width - cell.size(), ' ');
    return column.alignRight ? padding + cell : cell + padding;
}

}  // namespace

std::string CsvField(const std::string& field) {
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

Table::Table(std::vector<Column> columns, std::string textHeader, bool csv, std::size_t cutColumns)
    : columns_(std::move(columns)),
      textHeader_(std::move(textHeader)),
      csv_(csv),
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
    WriteOut(line + (csv_ ? CsvField(textHeader_) : textHeader_) + "\n");
}

void Table::WriteRow(const std::vector<std::string>& cells, const std::string& textBytes) {
    std::string line;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const std::string& cell = i < cells.size() ? cells[i] : std::string();
        line +=
            csv_ ? CsvField(cell) + "," : Padded(cell, columns_[i]) + std::string(ColumnGap, ' ');
    }
    if (csv_) {
        line += CsvField(ShownCell(textBytes, TextEncoding::Ascii));
    } else if (cutColumns_ == 0) {
        line += ShownCell(textBytes, TextEncoding::Ascii);
    } else {
        const std::size_t room = cutColumns_ > line.size() ? cutColumns_ - line.size() : 0;
        line += CutToColumns(ShownCellUnits(textBytes, TextEncoding::Ascii), room);
    }
    WriteOut(line + "\n");
}

}  // namespace areaflag::list
