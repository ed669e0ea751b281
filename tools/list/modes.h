#pragma once

#include "arguments.h"

namespace areaflag::list {

// Each returns the exit status of the run.
int ListAreas(const Arguments& args);
int RehearseRun(const Arguments& args);
int CompareFiles(const Arguments& args);
int ShowArea(const Arguments& args);

}  // namespace areaflag::list
