#pragma once

#include <string>

#include "failure/copy_refusal_words.h"

namespace areaflag {

// The one line a failed copy is reported with, by areaflag-cmd and by areaflag's own copy
// alike: the refusal in words, " - " and the name it belongs to as ShownName shows it
// ("Access denied - C:\BBS\mwork\farea.001").
std::string CopyRefusalLine(platform::Refusal refusal, const std::string& name);

}  // namespace areaflag
