#pragma once

#include <string>

#include "failure/refusal.h"
#include "messages/shown_text.h"

namespace areaflag {

// The one line a failed copy is reported with, by areaflag-cmd and by areaflag's own copy
// alike: the refusal in words, " - " and the name it belongs to, shown by the one rule
// ("Access denied - C:\BBS\mwork\farea.001").
std::string CopyRefusalLine(Refusal refusal, const std::string& name, TextEncoding encoding);

}  // namespace areaflag
