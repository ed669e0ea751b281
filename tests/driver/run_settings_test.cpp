// The settings a run takes from the environment, as people write them: blanks around the
// value (cmd.exe's "SET AREAFLAG_BACKUPS=3 && areaflag ..." leaves one at the end) and
// leading zeros, however many, are no part of the number; anything else outside the
// range is failure 5 naming the variable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "driver/run_lock.h"
#include "failure/failure.h"
#include "messages/describe.h"

namespace areaflag {
namespace {

void SetVariable(const char* name, const char* value) {
#if defined(_WIN32)
    ::_putenv_s(name, value);
#else
    ::setenv(name, value, 1);
#endif
}

// On Windows a variable set to nothing is gone.
void UnsetVariable(const char* name) {
#if defined(_WIN32)
    ::_putenv_s(name, "");
#else
    ::unsetenv(name);
#endif
}

// The backups a run would keep with AREAFLAG_BACKUPS set to `value`, or nothing when the
// setting is refused.
std::optional<int> BackupsFor(const char* value) {
    SetVariable("AREAFLAG_BACKUPS", value);
    std::optional<int> backups;
    try {
        backups = ReadRunSettings().backups;
    } catch (const RunStop& failure) {
        EXPECT_EQ(failure.number, FailureNumber::InvalidArgument);
        EXPECT_EQ(Describe(failure, TextEncoding::Ascii)
                      .rfind("cannot use the setting AREAFLAG_BACKUPS: invalid argument "
                             "(AREAFLAG_BACKUPS=",
                             0),
                  0u)
            << Describe(failure, TextEncoding::Ascii);
    }
    UnsetVariable("AREAFLAG_BACKUPS");
    return backups;
}

TEST(RunSettingsTest, ValuesAsPeopleWriteThemAndTheRangeKept) {
    const struct {
        const char* value;
        std::optional<int> backups;
    } cases[] = {
        {"3", 3},
        {"3 ", 3},
        {" 3", 3},
        {"\t3\t", 3},
        {"0003", 3},
        {"0000003", 3},
        {"000000000009", 9},
        {"1", 1},
        {"  ", std::nullopt},
        {"0", std::nullopt},
        {"10", std::nullopt},
        {"3 4", std::nullopt},
        {"+3", std::nullopt},
        {"-1", std::nullopt},
        {"3x", std::nullopt},
        {"0000010", std::nullopt},
        {"9999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackupsFor(c.value), c.backups) << '"' << c.value << '"';
#if !defined(_WIN32)
    // Set to nothing (Windows has no such variable: it is unset).
    EXPECT_EQ(BackupsFor(""), std::nullopt);
#endif
}

TEST(RunSettingsTest, UnsetSettingsTakeTheirDefaults) {
    UnsetVariable("AREAFLAG_BACKUPS");
    UnsetVariable("AREAFLAG_LOCK_WAIT");
    const RunSettings settings = ReadRunSettings();
    EXPECT_EQ(settings.backups, 1);
    EXPECT_EQ(settings.lockWaitSeconds, 30);
    SetVariable("AREAFLAG_LOCK_WAIT", " 0086400 ");
    EXPECT_EQ(ReadRunSettings().lockWaitSeconds, 86400);
    UnsetVariable("AREAFLAG_LOCK_WAIT");
}

}  // namespace
}  // namespace areaflag
