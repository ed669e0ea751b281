// areaflag-list FILE [FIRST [LAST]]: one row per area.
#include <string>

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
    // Zero stands for a bound that was not given: with 12 areas, first 5 and last 0 list areas 5
    // to 12.
    const std::int32_t first = args.first != 0 ? args.first : 1;
    const std::int32_t last = args.last != 0 ? args.last : areas;
    if (first > areas || last > areas) {
        // When both bounds are outside, FIRST is the one named: 13 and 20 in a file of 12 areas
        // give "FIRST (13)".
        const bool firstOutside = first > areas;
        return FileError(args.file, OutsideWords(firstOutside ? "FIRST" : "LAST",
                                                 firstOutside ? first : last, areas));
    }

    Table table({{"area", 5, true}, {"bit4", 4, true}, {"flags", 5, false}}, "text", args.csv,
                TextFormOf(args), args.csv ? 0 : OutputTerminalColumns());
    table.WriteHeader();
    std::string problem;
    for (std::int32_t area = first; area <= last; ++area) {
        AreaRecord record;
        // Rows are written as they are read, so those before a failing record are already out when
        // the error ends the run.
        if (!file.Read(area, record, problem))
            return FileError(args.file, problem);
        const AreaFields fields = FieldsOf(record);
        table.WriteRow({std::to_string(area), std::to_string(fields.bit4), fields.otherFlags},
                       fields.shortText);
    }
    // Reached only when each asked record was read, so the notes follow a finished listing.
    NoteWhatIsNotListed(args.file, file);
    return ExitGood;
}

}  // namespace areaflag::list
