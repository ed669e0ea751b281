#pragma once

#include <string>

namespace areaflag::platform {

// Appends, in UTF-8, the character that code page 437 gives `byte`, a printable ASCII byte
// or one from 0x80 on; the control bytes are the caller's to show.
void AppendCodePage437Character(std::string& out, unsigned char byte);

}  // namespace areaflag::platform
