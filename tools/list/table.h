#pragma once

// How a listing is written: the text form of a record's text, the terminal's width and
// the table or CSV itself.

#include <cstddef>
#include <string>
#include <vector>

#include "messages/shown_text.h"

namespace areaflag::list {

// The width of the terminal that standard output goes to, or 0 when standard output is
// no terminal (a file, a pipe): then nothing is cut.
std::size_t OutputTerminalColumns();

struct Arguments;

// How a record's text is shown. Escaped: as areaflag shows texts (ShownUnits: ^X for a
// control byte, <HH> from 0x80 on), every byte's value plain to see. CodePage437: the
// characters DOS showed for the board's code page 437 bytes, in UTF-8, control bytes
// still as ^X. ConsoleBytes: the bytes from 0x80 on as they are, for a console that
// shows them as code page 437's characters itself, control bytes still as ^X.
enum class TextForm { Escaped, CodePage437, ConsoleBytes };

// CodePage437 where the locale is UTF-8, ConsoleBytes where standard output is a code
// page 437 console, unless --raw asks for the bytes' values.
TextForm TextFormOf(const Arguments& args);

// The shown form of each byte of `bytes`, one unit a byte, so that a cut never splits one.
std::vector<std::string> ShownUnitsOf(const std::string& bytes, TextForm form);
std::string ShownTextOf(const std::string& bytes, TextForm form);

// The units of `form` joined, cut so that the result takes at most `columns` columns (a
// unit in UTF-8 takes one column a character, one of ConsoleBytes one a byte); a cut text
// ends in "..." so that it is not taken for the whole.
std::string CutToColumns(const std::vector<std::string>& units, std::size_t columns, TextForm form);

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
