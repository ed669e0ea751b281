#include "driver/run_settings.h"

#include <algorithm>
#include <string>

#include "driver/main_sites.h"
#include "failure/failure_table.h"
#include "messages/shown_text.h"
#include "platform/process.h"
#include "platform/text_encoding.h"

namespace areaflag {

namespace {

// The setting's value as a number from `lowest` to `highest`: digits only, as many leading
// zeros as written and blanks or tabs around them aside ("SET X=3 && ..." in cmd.exe leaves
// the blank before "&&"); `fallback` when the variable is unset.
int SettingOf(const std::string& variable, int lowest, int highest, int fallback) {
    std::string value;
    if (!platform::FindEnvironment(variable, value))
        return fallback;
    const std::size_t first = value.find_first_not_of(" \t");
    const std::size_t last = value.find_last_not_of(" \t");
    const std::string digits =
        first == std::string::npos ? "" : value.substr(first, last - first + 1);
    const std::size_t significant = std::min(digits.find_first_not_of('0'), digits.size());
    long number = 0;
    bool valid = !digits.empty() && digits.size() - significant <= 6;
    for (const char c : digits) {
        valid = valid && c >= '0' && c <= '9';
        if (valid)
            number = number * 10 + (c - '0');
    }
    if (!valid || number < lowest || number > highest) {
        const TextEncoding encoding = platform::EncodingOfLocale();
        RaiseWithWords(FailureNumber::InvalidArgument, MainSite(MainPosition::ReadRunSettings),
                       "cannot use the setting " + ShownCut(variable, encoding) + ": " +
                           FailureNumberWords(FailureNumber::InvalidArgument) + " (" + variable +
                           "=" + Quoted(value, encoding) + ", but it must be a number from " +
                           std::to_string(lowest) + " to " + std::to_string(highest) + ")");
    }
    return static_cast<int>(number);
}

}  // namespace

RunSettings ReadRunSettings() {
    RunSettings settings;
    // Read first, so when both variables are wrong the failure names this one.
    settings.backups = SettingOf("AREAFLAG_BACKUPS", 1, 9, settings.backups);
    settings.lockWaitSeconds = SettingOf("AREAFLAG_LOCK_WAIT", 0, 86400, settings.lockWaitSeconds);
    return settings;
}

}  // namespace areaflag
