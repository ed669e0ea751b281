#include "driver/run_config.h"

#include "driver/config_lines.h"
#include "driver/main_sites.h"
#include "driver/run_explanation.h"
#include "failure/refusal_table.h"
#include "platform/files.h"

namespace areaflag {

RunConfig ReadRunConfig(const Text& commandTail) {
    const Text name = TrimLeadingSpaces(commandTail);
    if (CompareText(name, Text()) == 0)
        EndWithMessage("Invalid configuration file name!");

    platform::FileOpen opened = platform::OpenFile(name, platform::Access::ReadOnly);
    if (opened.refusal != platform::Refusal::None) {
        FailureDetail detail;
        detail.name = name;
        RaiseRefusal(opened.refusal, MainSite(MainPosition::OpenConfigFile), detail);
    }
    ConfigLineReader reader;
    reader.file = &opened.file;
    reader.name = name;
    RunConfig config;
    config.fileName = name;
    config.BasePath = ReadConfigLine(reader, MainSite(MainPosition::ReadConfigLine1));
    config.SwitchWord = ReadConfigLine(reader, MainSite(MainPosition::ReadConfigLine2));
    config.firstAreaLine = ReadConfigLine(reader, MainSite(MainPosition::ReadConfigLine3));
    config.lastAreaLine = ReadConfigLine(reader, MainSite(MainPosition::ReadConfigLine4));
    opened.file.Close();

    const Text switchWord = UpperCase(config.SwitchWord);
    if (CompareText(switchWord, "OFF") != 0 && CompareText(switchWord, "ON") != 0) {
        EndWithMessage("Invalid configuration file - Line 2!",
                       ConfigLineWords(config, 2, config.SwitchWord) + " is neither ON nor OFF");
    }
    config.SwitchOn = CompareText(switchWord, "OFF") == 0 ? 0 : 1;

    ToAreaNumber(TextToNumber(config.firstAreaLine), config.FirstArea);
    ToAreaNumber(TextToNumber(config.lastAreaLine), config.LastArea);
    return config;
}

}  // namespace areaflag
