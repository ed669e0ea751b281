#pragma once

#include "areastore/area_file.h"
#include "console/console.h"
#include "text/text.h"

namespace areaflag {

// The whole job, from the cleared screen to the last area: returns when every area of
// the range is done; a check message or a failure is thrown to the run's owner.
void RunBatch(Console& console, AreaStore& store, const Text& commandTail);

}  // namespace areaflag
