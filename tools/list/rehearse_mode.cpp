// areaflag-list --config RUN.CFG: what a run of areaflag on the configuration would do,
// found by areaflag's own dry run and said in the run's own words.
#include <cstdio>
#include <string>

#include "data_file_checks.h"
#include "driver/rehearsal.h"
#include "messages.h"
#include "messages/describe.h"
#include "modes.h"
#include "platform/text_encoding.h"
#include "store_adapter.h"
#include "table.h"
#include "terminal.h"

namespace areaflag::list {

namespace {

// "0 -> 1" for a bit the run would change, "1 = 1" for one it would leave.
std::string BitChange(int now, int after) {
    return std::to_string(now) + (now == after ? " = " : " -> ") + std::to_string(after);
}

void WriteErrorLine(const std::string& line) {
    // Rows may still wait in standard output's buffer; flushing them first keeps both streams in
    // the order they were written.
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Reads the data file without changing it and works out the state after the run from the
// configuration alone: each area in the range ends with bit 4 equal to SwitchOn. The range is not
// checked here, so this must be called only for a rehearsal that completes.
int ListChanges(const Arguments& args, const PreparedRun& prepared, const std::string& dataFile) {
    const RunConfig& config = prepared.config;
    DataFile file;
    std::string problem;
    if (!file.Open(dataFile, problem))
        return FileError(dataFile, problem);
    // CSV gives the bit now and after a column each, so that a cell holds a bare number; the other
    // form joins them in one cell such as "0 -> 1".
    Table table(args.csv ? std::vector<Column>{{"area", 5, true},
                                               {"bit4 now", 0, false},
                                               {"bit4 after", 0, false}}
                         : std::vector<Column>{{"area", 5, true}, {"bit4", 6, false}},
                "text", args.csv, TextFormOf(args), args.csv ? 0 : OutputTerminalColumns());
    table.WriteHeader();
    std::int32_t changing = 0;
    for (std::int32_t area = config.FirstArea; area <= config.LastArea; ++area) {
        AreaRecord record;
        if (!file.Read(area, record, problem))
            return FileError(dataFile, problem);
        const AreaFields fields = FieldsOf(record);
        // With SwitchOn 1, an area whose bit is 0 is counted and shown as "0 -> 1"; one whose bit
        // is 1 shows "1 = 1" and is not counted.
        if (fields.bit4 != config.SwitchOn)
            ++changing;
        if (args.csv) {
            table.WriteRow({std::to_string(area), std::to_string(fields.bit4),
                            std::to_string(config.SwitchOn)},
                           fields.shortText);
        } else {
            table.WriteRow({std::to_string(area), BitChange(fields.bit4, config.SwitchOn)},
                           fields.shortText);
        }
    }
    // The closing sentence would not fit the columns, so CSV output ends with its last row.
    if (!args.csv) {
        // Both ends belong to the range: areas 3 to 7 are 5 areas.
        const std::int32_t inRange = config.LastArea - config.FirstArea + 1;
        WriteOut(std::to_string(changing) + " of " + AreasWords(inRange) + " would change: " +
                 (config.SwitchOn != 0 ? "ON sets" : "OFF clears") + " bit 4 in areas " +
                 std::to_string(config.FirstArea) + " to " + std::to_string(config.LastArea) +
                 " of " + std::to_string(prepared.AreaCount) + ".\n");
    }
    return ExitGood;
}

}  // namespace

int RehearseRun(const Arguments& args) {
    const TextEncoding encoding = platform::EncodingOfLocale();
    AreaStore store;
    const Rehearsal rehearsal = areaflag::RehearseRun(store, args.file, encoding);
    for (const std::string& line : RehearsalLines(rehearsal, "areaflag-list", encoding))
        WriteErrorLine(line);
    if (rehearsal.Completes()) {
        const int listed = ListChanges(args, rehearsal.prepared, store.files.dataFile.text());
        return listed != ExitGood ? listed : rehearsal.ExitStatus();
    }
    // A failure before the data file is open is a setting or a file that cannot be used.
    const bool unusable =
        rehearsal.missingDataFile ||
        (rehearsal.stop && !rehearsal.stop->IsMessage() && !rehearsal.prepared.dataFileOpened);
    return unusable ? ExitUsageOrFile : ExitOtherBytes;
}

}  // namespace areaflag::list
