// areaflag-list --show N FILE: every field of area N, one a line.
#include <string>

#include "data_file_checks.h"
#include "messages.h"
#include "modes.h"
#include "named_fields.h"
#include "store_adapter.h"
#include "table.h"
#include "terminal.h"

namespace areaflag::list {

int ShowArea(const Arguments& args) {
    DataFile file;
    if (const int status = OpenWithAreas(args.file, file); status != ExitGood)
        return status;
    if (args.first > file.Areas())
        return FileError(args.file, OutsideWords("N", args.first, file.Areas()));
    AreaRecord record;
    std::string problem;
    if (!file.Read(args.first, record, problem))
        return FileError(args.file, problem);

    // The value is the text column: shown safely, and cut to a terminal's width.
    Table table({{"field", 10, false}}, "value", args.csv, TextFormOf(args),
                args.csv ? 0 : OutputTerminalColumns());
    table.WriteHeader();
    for (const NamedField& field : NamedFieldsOf(record))
        table.WriteRow({field.name}, field.value);
    return ExitGood;
}

}  // namespace areaflag::list
