#include <new>

#include "console/run_end.h"
#include "driver/batch_run.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    using namespace areaflag;
    try {
        try {
            RunBatch(platform::CommandTail(argc, argv));
        } catch (const std::bad_alloc&) {
            RaiseFailure(7, FailureSite{MainModule, 0});
        }
    } catch (const RunEnded& end) {
        return end.exitStatus;
    }
    return ExitComplete;
}
