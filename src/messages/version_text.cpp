/*
 * Builds the version and licence lines from the caller's program name and two macros, which must
 * be string literals to join their neighbours.
 */
#include "messages/version_text.h"

namespace areaflag {

std::vector<Text> VersionLines(const Text& program) {
    return {
        program + " " AREAFLAG_VERSION,
        "Copyright (c) 2026 the areaflag authors.",
        "License MIT: see " AREAFLAG_LICENSE_PLACE ".",
        "This is free software: you are free to change and redistribute it.",
        "There is NO WARRANTY, to the extent permitted by law.",
    };
}

}  // namespace areaflag
