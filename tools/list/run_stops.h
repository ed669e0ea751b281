#pragma once

// What would stop a run that passed its checks before it changed a record, for want of
// rights or tools: the interpreter for the backup, the backup's directory, the data file's
// first write. Found through areaflag's own decisions and the platform's access checks;
// nothing is started, created or written.

#include <string>
#include <vector>

#include "store_adapter.h"

namespace areaflag::list {

struct RunStop {
    std::string name;  // what it is about: COMSPEC, a program, a directory or the data file
    std::string what;  // why, and how areaflag would end
};

// In the order a run would meet them; none when nothing would stop it.
std::vector<RunStop> StopsOfRun(const RunPlan& plan);

}  // namespace areaflag::list
