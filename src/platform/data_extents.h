#pragma once

#include <cstdint>

#include "platform/files.h"

namespace areaflag::platform {

// Where the next data of an open file begins, at or after `offset`: what lies between
// `offset` and there is a hole, which reads as zeros. The file's length when nothing but a
// hole follows. Where the system or the file system cannot tell holes from data, every
// byte counts as data and the answer is `offset` itself.
std::uint64_t NextDataAt(const File& file, std::uint64_t offset);

}  // namespace areaflag::platform
