#pragma once

namespace areaflag::platform {

// Gives each of the three standard streams that the program was started without a
// harmless stand-in, so that no file the program opens later can take its place and
// receive what is written to that stream. Called first thing, before any file is opened.
void OpenMissingStandardStreams();

}  // namespace areaflag::platform
