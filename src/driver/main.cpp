#include "driver/run_program.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    return areaflag::RunProgram(areaflag::platform::CommandTail(argc, argv));
}
