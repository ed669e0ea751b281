#pragma once

#include <cstdint>
#include <string>

#include "failure/failure.h"
#include "failure/refusal.h"
#include "messages/shown_text.h"

// The words said after the screen's last line: what failed, on which host path and why.
// Every text from a file, the environment or the system is shown by the one rule of
// shown_text.h and quoted where it is a text rather than a path.
namespace areaflag {

// Words made where a failure arose, with their names and texts shown by the one rule.
std::string SayWords(const Words& words, TextEncoding encoding);

// What failed, on which host path and why: the words the failure was raised with, else
// its number's.
std::string Describe(const RunStop& failure, TextEncoding encoding);

// Why the system refused, as closely as the refusing call could tell: the reason where
// it found one, else the refusal's words, else the failure number's.
std::string RefusalReasonWords(Refusal refusal, const RefusalReason& reason, FailureNumber number,
                               TextEncoding encoding);

// Why a backup does not count: "cannot back up FAREA.DAT's host path to FAREA.001's: "
// and `why`, which the copy or the check that found it made.
Words BackupFailedWords(const std::string& dataFile, const std::string& backup, Words why);

// `line 1 of RUN.CFG: "C:\BBS"`: a line of the configuration file and what it holds.
Words ConfigLineWords(const std::string& configName, int line, const std::string& text);

// What makes a base path name no directory though it looks right: a UTF-8 byte order mark
// before it, a blank or a tab after it (", which ends in a blank"); empty for none.
std::string BasePathHints(const std::string& basePath);

// "no area", "1 area", "12 areas".
std::string AreasWords(std::int32_t count);

// The one line a failed copy is reported with, by areaflag-cmd and by areaflag's own copy
// alike: the refusal in words, " - " and the name it belongs to, shown by the one rule
// ("Access denied - C:\BBS\mwork\farea.001").
std::string CopyRefusalLine(Refusal refusal, const std::string& name, TextEncoding encoding);

}  // namespace areaflag
