#include "driver/run_config.h"

#include "driver/config_lines.h"
#include "driver/main_sites.h"
#include "failure/refusal_table.h"
#include "platform/files.h"

namespace areaflag {

RunConfig ReadRunConfig(const Text& commandTail) {
    const Text name = TrimLeadingSpaces(commandTail);
    // A tail of nothing but spaces leaves an empty name and ends the run before any file is
    // opened.
    if (CompareText(name, Text()) == 0)
        EndWithMessage("Invalid configuration file name!");

    platform::FileOpen opened = platform::OpenFile(name, platform::Access::ReadOnly);
    if (opened.refusal != platform::Refusal::None) {
        RaiseRefusal(opened.refusal, MainSite(MainPosition::OpenConfigFile));
    }
    ConfigLineReader reader;
    reader.file = &opened.file;
    RunConfig config;
    config.BasePath = ReadConfigLine(reader, MainSite(MainPosition::ReadConfigLine1));
    config.SwitchWord = ReadConfigLine(reader, MainSite(MainPosition::ReadConfigLine2));
    const Text line3 = ReadConfigLine(reader, MainSite(MainPosition::ReadConfigLine3));
    const Text line4 = ReadConfigLine(reader, MainSite(MainPosition::ReadConfigLine4));
    opened.file.Close();

    // Only the comparisons use the upper-case copy; SwitchWord keeps the spelling of the file.
    const Text switchWord = UpperCase(config.SwitchWord);
    if (CompareText(switchWord, "OFF") != 0 && CompareText(switchWord, "ON") != 0) {
        EndWithMessage("Invalid configuration file - Line 2!");
    }
    config.SwitchOn = CompareText(switchWord, "OFF") == 0 ? 0 : 1;

    ToAreaNumber(TextToNumber(line3), config.FirstArea);
    ToAreaNumber(TextToNumber(line4), config.LastArea);
    return config;
}

}  // namespace areaflag
