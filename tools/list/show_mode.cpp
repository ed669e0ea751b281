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
    std::string problem;
    if (!file.Open(args.file, problem))
        return FileError(args.file, problem);
    if (file.WholeRecords() == 0)
        return FileError(args.file, NoRecordWords(file));
    if (args.first > file.Areas())
        return FileError(args.file, "N (" + std::to_string(args.first) +
                                        ") is outside the file, which holds " +
                                        AreasWords(file.Areas()));
    AreaRecord record;
    if (!file.Read(args.first, record, problem))
        return FileError(args.file, problem);

    // The value is the text column: shown safely, and cut to a terminal's width.
    Table table({{"field", 10, false}}, "value", args.csv, args.csv ? 0 : OutputTerminalColumns());
    table.WriteHeader();
    for (const NamedField& field : NamedFieldsOf(record))
        table.WriteRow({field.name}, field.value);
    return ExitGood;
}

}  // namespace areaflag::list
