// areaflag-list --config RUN.CFG: what a run of areaflag on the configuration would do.
#include <cstdio>
#include <string>

#include "data_file_checks.h"
#include "messages.h"
#include "modes.h"
#include "run_stops.h"
#include "store_adapter.h"
#include "table.h"
#include "terminal.h"

namespace areaflag::list {

namespace {

// "0 -> 1" for a bit the run would change, "1 = 1" for one it would leave.
std::string BitChange(int now, int after) {
    return std::to_string(now) + (now == after ? " = " : " -> ") + std::to_string(after);
}

}  // namespace

int RehearseRun(const Arguments& args) {
    const RunPlan plan = PlanRun(args.file);
    if (plan.end == RunPlan::End::Message) {
        // areaflag's own words, the lines it would show, and its exit status.
        std::fprintf(stderr, "%s\n", plan.message.c_str());
        if (!plan.lastWords.empty())
            std::fprintf(stderr, "%s\n", plan.lastWords.c_str());
        return ExitOtherBytes;
    }
    if (plan.end == RunPlan::End::Failure) {
        std::string what = plan.problem;
        if (!plan.report.empty())
            what += " (areaflag would end with \"" + plan.report + "\")";
        return FileError(plan.failedFile, what);
    }

    // What would stop the run for want of rights or tools, one line each, instead of the
    // areas a run that cannot happen would change.
    const std::vector<RunStop> stops = StopsOfRun(plan);
    for (const RunStop& stop : stops)
        FileNote(stop.name, stop.what);
    if (!stops.empty())
        return ExitOtherBytes;

    DataFile file;
    std::string problem;
    if (!file.Open(plan.dataFile, problem))
        return FileError(plan.dataFile, problem);
    Table table(args.csv ? std::vector<Column>{{"area", 5, true},
                                               {"bit4 now", 0, false},
                                               {"bit4 after", 0, false}}
                         : std::vector<Column>{{"area", 5, true}, {"bit4", 6, false}},
                "text", args.csv, TextFormOf(args), args.csv ? 0 : OutputTerminalColumns());
    table.WriteHeader();
    std::int32_t changing = 0;
    for (std::int32_t area = plan.FirstArea; area <= plan.LastArea; ++area) {
        AreaRecord record;
        if (!file.Read(area, record, problem))
            return FileError(plan.dataFile, problem);
        const AreaFields fields = FieldsOf(record);
        if (fields.bit4 != plan.SwitchOn)
            ++changing;
        if (args.csv) {
            table.WriteRow(
                {std::to_string(area), std::to_string(fields.bit4), std::to_string(plan.SwitchOn)},
                fields.shortText);
        } else {
            table.WriteRow({std::to_string(area), BitChange(fields.bit4, plan.SwitchOn)},
                           fields.shortText);
        }
    }
    if (!args.csv) {
        const std::int32_t inRange = plan.LastArea - plan.FirstArea + 1;
        WriteOut(std::to_string(changing) + " of " + AreasWords(inRange) +
                 " would change: " + (plan.SwitchOn != 0 ? "ON sets" : "OFF clears") +
                 " bit 4 in areas " + std::to_string(plan.FirstArea) + " to " +
                 std::to_string(plan.LastArea) + " of " + std::to_string(plan.AreaCount) + ".\n");
    }
    return ExitGood;
}

}  // namespace areaflag::list
