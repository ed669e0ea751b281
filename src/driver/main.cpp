#include "driver/run.h"
#include "platform/process.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv) {
    // Before any file is opened, so that none can become standard error and take the
    // screen's lines into it.
    areaflag::platform::OpenMissingStandardStreams();
    return areaflag::MainRoutine(areaflag::platform::CommandTail(argc, argv));
}
