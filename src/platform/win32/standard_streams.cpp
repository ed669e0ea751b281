// On Windows a missing standard handle is no handle at all: a file the program opens
// never takes its place, so there is nothing to stand in for it.
#include "platform/standard_streams.h"

namespace areaflag::platform {

void OpenMissingStandardStreams() {}

}  // namespace areaflag::platform
