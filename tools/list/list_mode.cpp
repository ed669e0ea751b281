// areaflag-list FILE [FIRST [LAST]]: one row per area.
#include <string>
#include <vector>

#include "data_file_checks.h"
#include "messages.h"
#include "modes.h"
#include "store_adapter.h"
#include "table.h"
#include "terminal.h"

namespace areaflag::list {

int ListAreas(const Arguments& args) {
    DataFile file;
    if (const int status = OpenWithAreas(args.file, file); status != ExitGood)
        return status;
    const std::int32_t areas = file.Areas();
    const std::int32_t first = args.first != 0 ? args.first : 1;
    const std::int32_t last = args.last != 0 ? args.last : areas;
    if (first > areas || last > areas) {
        const bool firstOutside = first > areas;
        return FileError(args.file, OutsideWords(firstOutside ? "FIRST" : "LAST",
                                                 firstOutside ? first : last, areas));
    }

    // A terminal gets the bits 0 to 3 as one column of digits ("0-2-"); CSV gets the Flags
    // byte as a number and each bit in a column of its own, cells that a spreadsheet
    // reads as what they are (a cell like "-123" or "01-3" it would turn into a negative
    // number or a date).
    Table table(
        args.csv ? std::vector<Column>{{"area", 0, false},
                                       {"bit4", 0, false},
                                       {"flags", 0, false},
                                       {"bit0", 0, false},
                                       {"bit1", 0, false},
                                       {"bit2", 0, false},
                                       {"bit3", 0, false}}
                 : std::vector<Column>{{"area", 5, true}, {"bit4", 4, true}, {"flags", 5, false}},
        "text", args.csv, TextFormOf(args), args.csv ? 0 : OutputTerminalColumns());
    table.WriteHeader();
    std::string problem;
    for (std::int32_t area = first; area <= last; ++area) {
        AreaRecord record;
        if (!file.Read(area, record, problem))
            return FileError(args.file, problem);
        const AreaFields fields = FieldsOf(record);
        if (args.csv) {
            table.WriteRow(
                {std::to_string(area), std::to_string(fields.bit4), std::to_string(fields.flags),
                 std::to_string(fields.bits[0]), std::to_string(fields.bits[1]),
                 std::to_string(fields.bits[2]), std::to_string(fields.bits[3])},
                fields.shortText);
        } else {
            table.WriteRow({std::to_string(area), std::to_string(fields.bit4), fields.otherFlags},
                           fields.shortText);
        }
    }
    NoteWhatIsNotListed(args.file, file);
    return ExitGood;
}

}  // namespace areaflag::list
