#pragma once

#include <cstdint>
#include <string>

#include "platform/waits.h"

namespace areaflag {

// The words of a wait for another program, on the screen's line while it lasts:
// "waiting for area 9,000, held by another program (process 1234): 12 s of 30", or for the
// data file's open "waiting for FAREA.DAT, which another program holds under a lease: 12 s
// of 45".
std::string WaitWords(const platform::WaitSubject& subject, std::int64_t holder, int secondsWaited);

// A log's line when a wait has begun ("waiting for area 9,000, held by another program
// (process 1234), up to 30 s") and when it ended ("area 9,000 free after 12 s").
std::string WaitBeginWords(const platform::WaitSubject& subject, std::int64_t holder);
std::string WaitEndWords(const platform::WaitSubject& subject, int secondsWaited,
                         platform::WaitEnd end);

}  // namespace areaflag
