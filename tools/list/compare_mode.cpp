// areaflag-list --compare OLD NEW: what differs between two data files, bit 4 apart from
// every other byte.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "data_file_checks.h"
#include "messages.h"
#include "modes.h"
#include "store_adapter.h"
#include "table.h"
#include "terminal.h"

namespace areaflag::list {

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

}  // namespace areaflag::list
