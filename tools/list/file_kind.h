#pragma once

#include <string>

namespace areaflag::list {

// What stands under a name that was refused as access denied, when it is no regular file
// ("is a directory", "is a FIFO", "is a device"); empty when it is one or cannot be told.
std::string NonRegularKind(const std::string& name);

}  // namespace areaflag::list
