#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "shown_text.h"

namespace areaflag::list {

// A column of a listing before the text column, which is always last.
struct Column {
    std::string header;
    std::size_t width;  // at least the header's length
    bool alignRight;
};

// Writes a listing to standard output: either aligned rows under a header line, the text
// column cut to `cutColumns` when that is not 0, or CSV (one header row, fields quoted
// where they need it and kept from being read as formulas, nothing cut). The text column
// is a record's text as raw bytes and is shown safely in both forms, in `form`; in CSV its
// header says when that is UTF-8 ("text (UTF-8)").
class Table {
  public:
    Table(std::vector<Column> columns, std::string textHeader, bool csv, TextForm form,
          std::size_t cutColumns);
    void WriteHeader();
    void WriteRow(const std::vector<std::string>& cells, const std::string& textBytes);

  private:
    std::vector<Column> columns_;
    std::string textHeader_;
    bool csv_;
    TextForm form_;
    std::size_t cutColumns_;
};

// One CSV field, quoted when it holds a comma, a quote or a line end. A field that a
// spreadsheet would run as a formula (one that begins with "=", "+", "-", "@", a tab or a
// CR) or read as a number that loses its leading zeros ("0123") begins with "'", which
// the spreadsheet takes as "this is text" and does not show.
std::string CsvField(const std::string& field);

// Writes text to standard output as it stands.
void WriteOut(const std::string& text);

}  // namespace areaflag::list
