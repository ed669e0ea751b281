#include "modes.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/rehearsal.h"
#include "messages.h"
#include "messages/describe.h"
#include "platform/text_encoding.h"
#include "store_adapter.h"
#include "table.h"

// areaflag-list FILE [FIRST [LAST]]: one row per area.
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

// areaflag-list --config RUN.CFG: what a run of areaflag on the configuration would do,
// found by areaflag's own dry run and said in the run's own words.

namespace {

// "0 -> 1" for a bit the run would change, "1 = 1" for one it would leave.
std::string BitChange(int now, int after) {
    return std::to_string(now) + (now == after ? " = " : " -> ") + std::to_string(after);
}

void WriteErrorLine(const std::string& line) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", line.c_str());
}

int ListChanges(const Arguments& args, const PreparedRun& prepared, const std::string& dataFile) {
    const RunConfig& config = prepared.config;
    DataFile file;
    std::string problem;
    if (!file.Open(dataFile, problem))
        return FileError(dataFile, problem);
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
    if (!args.csv) {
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

// areaflag-list --compare OLD NEW: what differs between two data files, bit 4 apart from
// every other byte.

namespace {

// How much of the other differences is spelled out; the rest is counted.
constexpr std::size_t ShownAreas = 5;
constexpr std::size_t ShownOffsets = 8;
// How much of the bytes after the areas is held at a time, of each file.
constexpr std::size_t CompareBlock = 256 * 1024;

struct AreaDifference {
    std::int32_t area = 0;
    std::size_t bytes = 0;             // bytes that differ, bit 4 of Flags left out
    std::vector<std::size_t> offsets;  // the first few of them, within the record
};

std::string OffsetList(const std::vector<std::size_t>& offsets, const std::string& separator) {
    std::string list;
    for (std::size_t i = 0; i < offsets.size(); ++i)
        list += (i > 0 ? separator : "") + std::to_string(offsets[i]);
    return list;
}

std::string AreaRange(std::int32_t first, std::int32_t last) {
    return first == last ? "area " + std::to_string(first)
                         : "areas " + std::to_string(first) + " to " + std::to_string(last);
}

struct Opened {
    DataFile file;
    std::int32_t areas = 0;
};

bool OpenOne(const std::string& name, Opened& opened, int& status) {
    status = OpenWithAreas(name, opened.file);
    if (status != ExitGood)
        return false;
    opened.areas = opened.file.Areas();
    return true;
}

}  // namespace

int CompareFiles(const Arguments& args) {
    const std::string& oldName = args.file;
    const std::string& newName = args.newFile;
    Opened before;
    Opened after;
    int status = ExitGood;
    if (!OpenOne(oldName, before, status) || !OpenOne(newName, after, status))
        return status;

    Table table(args.csv ? std::vector<Column>{{"area", 5, true},
                                               {"bit4 before", 0, false},
                                               {"bit4 after", 0, false},
                                               {"other bytes", 0, false},
                                               {"first offsets", 0, false}}
                         : std::vector<Column>{{"area", 5, true}, {"bit4", 6, false}},
                "text", args.csv, TextFormOf(args), args.csv ? 0 : OutputTerminalColumns());
    table.WriteHeader();

    const std::int32_t common = std::min(before.areas, after.areas);
    std::int32_t bit4Differs = 0;
    // Areas where other bytes differ: how many, how many bytes, and the first few of them.
    std::int32_t otherAreas = 0;
    std::size_t otherBytes = 0;
    std::vector<AreaDifference> others;
    std::string problem;
    for (std::int32_t area = 1; area <= common; ++area) {
        AreaRecord old;
        AreaRecord now;
        if (!before.file.Read(area, old, problem))
            return FileError(oldName, problem);
        if (!after.file.Read(area, now, problem))
            return FileError(newName, problem);
        const AreaFields oldFields = FieldsOf(old);
        const AreaFields newFields = FieldsOf(now);
        std::vector<std::size_t> offsets = OtherDifferences(old, now);
        AreaDifference difference{area, offsets.size(), {}};
        offsets.resize(std::min(offsets.size(), ShownOffsets));
        difference.offsets = std::move(offsets);
        if (oldFields.bit4 != newFields.bit4)
            ++bit4Differs;
        if (args.csv && (oldFields.bit4 != newFields.bit4 || difference.bytes > 0)) {
            table.WriteRow({std::to_string(area), std::to_string(oldFields.bit4),
                            std::to_string(newFields.bit4), std::to_string(difference.bytes),
                            OffsetList(difference.offsets, " ")},
                           newFields.shortText);
        } else if (!args.csv && oldFields.bit4 != newFields.bit4) {
            table.WriteRow({std::to_string(area), std::to_string(oldFields.bit4) + " -> " +
                                                      std::to_string(newFields.bit4)},
                           newFields.shortText);
        }
        if (difference.bytes > 0) {
            ++otherAreas;
            otherBytes += difference.bytes;
            if (others.size() < ShownAreas)
                others.push_back(std::move(difference));
        }
    }

    // Areas that only the longer file holds: every byte of them is a difference.
    const bool oldLonger = before.areas > after.areas;
    Opened& longer = oldLonger ? before : after;
    const std::string& longerName = oldLonger ? oldName : newName;
    for (std::int32_t area = common + 1; args.csv && area <= longer.areas; ++area) {
        AreaRecord record;
        if (!longer.file.Read(area, record, problem))
            return FileError(longerName, problem);
        const AreaFields fields = FieldsOf(record);
        const std::string bit4 = std::to_string(fields.bit4);
        table.WriteRow({std::to_string(area), oldLonger ? bit4 : "", oldLonger ? "" : bit4,
                        std::to_string(AreaRecordSize), ""},
                       fields.shortText);
    }

    // What differs outside the areas compared: the length, or the bytes after them.
    std::string outside;
    if (before.file.Bytes() != after.file.Bytes()) {
        outside = "The files differ in length: " + std::to_string(before.file.Bytes()) + " and " +
                  std::to_string(after.file.Bytes()) + " bytes";
        if (before.areas != after.areas)
            outside += "; " + AreaRange(common + 1, longer.areas) + " only in " + Shown(longerName);
        outside += ".";
    } else {
        // The same length: the bytes after the areas (an incomplete record, or records no
        // area number reaches) are compared as they stand.
        // They are read a block at a time: what lies after the areas can be most of a
        // very large file.
        const auto tailStart = static_cast<std::uint64_t>(common) * AreaRecordSize;
        std::string oldBlock;
        std::string newBlock;
        for (std::uint64_t at = tailStart;;) {
            // A hole in both files reads as zeros in both: only from where either has
            // data on is there anything to compare.
            at = std::min(before.file.NextDataAt(at), after.file.NextDataAt(at));
            if (!before.file.ReadBytes(at, CompareBlock, oldBlock, problem))
                return FileError(oldName, problem);
            if (!after.file.ReadBytes(at, CompareBlock, newBlock, problem))
                return FileError(newName, problem);
            const auto mismatch =
                std::mismatch(oldBlock.begin(), oldBlock.end(), newBlock.begin(), newBlock.end());
            if (mismatch.first != oldBlock.end() || mismatch.second != newBlock.end()) {
                at += static_cast<std::uint64_t>(mismatch.first - oldBlock.begin());
                outside = "The bytes after area " + std::to_string(common) +
                          " differ, from file offset " + std::to_string(at) + " on.";
                break;
            }
            if (oldBlock.empty())
                break;
            at += oldBlock.size();
        }
    }
    const bool otherBytesDiffer = !others.empty() || !outside.empty();

    if (args.csv) {
        // The rows say it all, but for what lies outside every area.
        if (!outside.empty()) {
            std::fflush(stdout);
            std::fprintf(stderr, "%s\n", outside.c_str());
        }
        return otherBytesDiffer ? ExitOtherBytes : ExitGood;
    }
    WriteOut(std::to_string(bit4Differs) + " of " + AreasWords(common) + " differ in bit 4." +
             (otherBytesDiffer ? "" : " No other byte differs.") + "\n");
    if (otherAreas > 0) {
        WriteOut("Other bytes differ in " + AreasWords(otherAreas) + ", " +
                 std::to_string(otherBytes) + (otherBytes == 1 ? " byte" : " bytes") +
                 " in all:\n");
        for (const AreaDifference& difference : others) {
            std::string line =
                "  area " + std::to_string(difference.area) + ": " +
                std::to_string(difference.bytes) +
                (difference.bytes == 1 ? " byte, at offset " : " bytes, at offsets ") +
                OffsetList(difference.offsets, ", ");
            if (difference.bytes > difference.offsets.size()) {
                line += " and " + std::to_string(difference.bytes - difference.offsets.size()) +
                        " more";
            }
            WriteOut(line + "\n");
        }
        if (otherAreas > static_cast<std::int32_t>(ShownAreas)) {
            WriteOut("  and " + AreasWords(otherAreas - static_cast<std::int32_t>(ShownAreas)) +
                     " more\n");
        }
    }
    if (!outside.empty())
        WriteOut(outside + "\n");
    return otherBytesDiffer ? ExitOtherBytes : ExitGood;
}

// areaflag-list --show N FILE: every field of area N, one a line.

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
