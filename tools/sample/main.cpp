// areaflag-sample: makes a small sample board for the demo and the tests.
//   areaflag-sample create DIR [AREAS]   writes DIR/MWORK/FAREA.DAT with AREAS areas (12
//                                        unless given), making DIR and DIR/MWORK as needed
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "areastore/area_record.h"

namespace {

using areaflag::AreaRecord;
using areaflag::AreaRecordSize;

const char* const AreaNames[] = {"Uploads",    "Utilities", "Games",       "Graphics",
                                 "Music",      "Documents", "Source code", "Fonts",
                                 "Networking", "Archivers", "Editors",     "Miscellaneous"};
// Must not exceed the number of entries in AreaNames: Create takes its index modulo this value.
constexpr int NameCount = 12;
constexpr int DefaultAreas = 12;
// The largest value a std::int16_t holds, so Create's cast of the area number for SetWord1 keeps
// it intact.
constexpr int MaxAreas = 32767;

const char Usage[] =
    "Usage: areaflag-sample create DIR [AREAS]\n"
    "Writes DIR/MWORK/FAREA.DAT with AREAS sample areas (1 to 32767, default 12), making\n"
    "DIR and DIR/MWORK when they are missing. Bit 0 is set in every even area and bit 4\n"
    "in areas 6 and 9, so a run shows that only bit 4 of the areas in its range changes.\n";

// The length and digit checks come first so that std::stoi gets at most 99999 and cannot throw.
// "00012" gives 12, but "000012" is refused for its length. `areas` is overwritten even when the
// range check then fails, as for "0", so use it only after a true result.
bool ParseAreas(const std::string& word, int& areas) {
    if (word.empty() || word.size() > 5 ||
        word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    areas = std::stoi(word);
    return areas >= 1 && areas <= MaxAreas;
}

int Create(const std::string& dir, int areas) {
    const std::filesystem::path mwork = std::filesystem::path(dir) / "MWORK";
    std::error_code error;
    // Directories that already exist are no error here, and a failure lands in `error` instead of
    // being thrown.
    std::filesystem::create_directories(mwork, error);
    if (error) {
        std::fprintf(stderr, "areaflag-sample: cannot make %s: %s\n", mwork.string().c_str(),
                     error.message().c_str());
        return 1;
    }
    const std::string path = (mwork / "FAREA.DAT").string();
    // Truncating drops the records of an earlier run, so a smaller count leaves no old areas at
    // the end.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "areaflag-sample: cannot write %s\n", path.c_str());
        return 1;
    }
    for (int area = 1; area <= areas; ++area) {
        AreaRecord record;
        areaflag::ClearRecord(record);
        // Names repeat after twelve areas: area 13 takes index 0 and becomes "Area 13: Uploads".
        const char* const name = AreaNames[(area - 1) % NameCount];
        std::string shortText = "Area " + std::to_string(area) + ": " + name;
        areaflag::SetShortText(record, shortText);
        std::string description = std::string("Files about ") + name;
        areaflag::SetLongText1(record, description);
        areaflag::SetWord1(record, static_cast<std::int16_t>(area));
        areaflag::SetFlagBit4(record, area == 6 || area == 9 ? 1 : 0);
        areaflag::SetFlagBit0(record, area % 2 == 0 ? 1 : 0);
        // Records follow one another with no header, so area n starts at byte (n - 1) *
        // AreaRecordSize.
        out.write(reinterpret_cast<const char*>(record.bytes.data()), AreaRecordSize);
    }
    // Closing flushes what is still buffered. A failed write in the loop also leaves the stream
    // failed, so one check afterwards covers both.
    out.close();
    if (!out) {
        std::fprintf(stderr, "areaflag-sample: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string verb = argc > 1 ? argv[1] : "";
    if (verb == "--help" || verb == "-h") {
        std::fputs(Usage, stdout);
        return 0;
    }
    int areas = DefaultAreas;
    // With three arguments ParseAreas is not called and the default stands; a bad count falls
    // through to the usage text and exit code 2, while Create returns 1 on file errors.
    if (verb == "create" && (argc == 3 || (argc == 4 && ParseAreas(argv[3], areas))))
        return Create(argv[2], areas);
    std::fputs(Usage, stderr);
    return 2;
}
