#include "driver/batch_run.h"

#include "console/console.h"

namespace areaflag {

void RunBatch(const Text& commandTail) {
    (void)commandTail;
    StartUp();
    ClearScreen();
    NormalEnd();
}

}  // namespace areaflag
