// areaflag-sample: makes a small sample area data file and shows what a run changed.
//   areaflag-sample create DIR          writes DIR/MWORK/FAREA.DAT with 12 areas
//   areaflag-sample compare OLD NEW     lists the areas whose bit 4 differs, and counts
//                                       any other byte that differs
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "areastore/area_record.h"
#include "areastore/field_accessors.h"

namespace {

using areaflag::AreaRecord;
using areaflag::AreaRecordSize;

const char* const AreaNames[] = {"Uploads",    "Utilities", "Games",       "Graphics",
                                 "Music",      "Documents", "Source code", "Fonts",
                                 "Networking", "Archivers", "Editors",     "Miscellaneous"};
constexpr int SampleAreas = 12;
constexpr std::size_t FlagsOffset = 1262;

std::vector<unsigned char> ReadWhole(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

int Create(const std::string& dir) {
    const std::string path = dir + "/MWORK/FAREA.DAT";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "areaflag-sample: cannot write %s\n", path.c_str());
        return 1;
    }
    for (int area = 1; area <= SampleAreas; ++area) {
        AreaRecord record;
        areaflag::ClearRecord(record);
        std::string name = "Area " + std::to_string(area) + ": " + AreaNames[area - 1];
        areaflag::SetShortText(record, name);
        std::string description = std::string("Files about ") + AreaNames[area - 1];
        areaflag::SetLongText1(record, description);
        areaflag::SetWord1(record, static_cast<std::int16_t>(area));
        // A few areas start with bit 4 already set, and bit 0 marks every even area,
        // so a run shows that only bit 4 of the areas in its range changes.
        areaflag::SetFlagBit4(record, area == 6 || area == 9 ? 1 : 0);
        areaflag::SetFlagBit0(record, area % 2 == 0 ? 1 : 0);
        out.write(reinterpret_cast<const char*>(record.bytes.data()), AreaRecordSize);
    }
    return out ? 0 : 1;
}

int Compare(const std::string& oldPath, const std::string& newPath) {
    bool oldOk = false;
    bool newOk = false;
    const std::vector<unsigned char> before = ReadWhole(oldPath, oldOk);
    const std::vector<unsigned char> after = ReadWhole(newPath, newOk);
    if (!oldOk || !newOk) {
        std::fprintf(stderr, "areaflag-sample: cannot read %s\n",
                     (!oldOk ? oldPath : newPath).c_str());
        return 1;
    }
    if (before.size() != after.size()) {
        std::printf("The files differ in length: %zu and %zu bytes\n", before.size(), after.size());
        return 1;
    }
    const std::size_t areas = before.size() / AreaRecordSize;
    std::size_t otherBytes = 0;
    std::size_t changed = 0;
    std::printf("area  name                      bit 4 before -> after\n");
    for (std::size_t i = 0; i < areas; ++i) {
        AreaRecord record;
        std::copy_n(after.begin() + static_cast<std::ptrdiff_t>(i * AreaRecordSize), AreaRecordSize,
                    record.bytes.begin());
        const int old4 = (before[i * AreaRecordSize + FlagsOffset] >> 4) & 1;
        const int new4 = (after[i * AreaRecordSize + FlagsOffset] >> 4) & 1;
        for (std::size_t b = 0; b < AreaRecordSize; ++b) {
            const std::size_t at = i * AreaRecordSize + b;
            const unsigned char mask = b == FlagsOffset ? 0xEF : 0xFF;
            if ((before[at] & mask) != (after[at] & mask))
                ++otherBytes;
        }
        if (old4 == new4)
            continue;
        ++changed;
        std::printf("%4zu  %-26s %d -> %d\n", i + 1, areaflag::GetShortText(record).c_str(), old4,
                    new4);
    }
    std::printf("%zu of %zu areas changed bit 4.\n", changed, areas);
    if (otherBytes > 0) {
        std::printf("%zu other bytes differ!\n", otherBytes);
        return 1;
    }
    std::printf("No other byte differs.\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string verb = argc > 1 ? argv[1] : "";
    if (verb == "create" && argc == 3)
        return Create(argv[2]);
    if (verb == "compare" && argc == 4)
        return Compare(argv[2], argv[3]);
    std::fprintf(stderr, "usage: areaflag-sample create DIR | compare OLD NEW\n");
    return 2;
}
