/*
 * Reads the run's settings from the environment, one SettingOf call for each, with the defaults of
 * RunSettings as fallbacks. The first value that cannot be used ends the reading with a failure.
 */
#include "driver/run_settings.h"

#include <string>

#include "driver/main_sites.h"
#include "messages/shown_text.h"
#include "platform/process.h"
#include "platform/text_encoding.h"

namespace areaflag {

namespace {

// The setting's value as a number from `lowest` to `highest`, digits only; `fallback` when
// the variable is unset.
int SettingOf(const std::string& variable, int lowest, int highest, int fallback) {
    std::string value;
    if (!platform::FindEnvironment(variable, value))
        return fallback;
    long number = 0;
    // A variable that is set but empty is refused, unlike an unset one. Leading zeros count
    // towards the six characters, so "000030" is 30 and "0000030" is refused.
    bool valid = !value.empty() && value.size() <= 6;
    for (const char c : value) {
        valid = valid && c >= '0' && c <= '9';
        number = number * 10 + (c - '0');
    }
    // The range is judged after the digits: for the lock wait, 86400 passes and 86401 does not.
    if (!valid || number < lowest || number > highest) {
        FailureDetail detail;
        detail.action = Action::UseSetting;
        detail.name = variable;
        detail.origin = variable + "=" + Quoted(value, platform::EncodingOfLocale()) +
                        ", but it must be a number from " + std::to_string(lowest) + " to " +
                        std::to_string(highest);
        RaiseFailure(FailureNumber::InvalidArgument, MainSite(MainPosition::ReadRunSettings),
                     std::move(detail));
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
