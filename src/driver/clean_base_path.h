#pragma once

#include "text/text.h"

namespace areaflag {

// Line feeds, then carriage returns, off both ends of the base path; bytes inside stay,
// and so does a line feed that a carriage return shields.
Text CleanBasePath(const Text& basePath);

}  // namespace areaflag
