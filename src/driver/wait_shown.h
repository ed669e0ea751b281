#pragma once

#include <cstdint>

#include "console/console.h"
#include "platform/waits.h"

namespace areaflag {

// How a run shows its waits for other programs. On a terminal, a line on the row below the
// last one says what it waits for, who holds it and for how long, renewed each second and
// gone when the wait is over. A log (plain lines) gets a line when a wait has lasted a
// second, and one when it ends: the short waits of a busy board, a record held for a few
// milliseconds, fill no log.
class WaitShown final : public platform::WaitObserver {
  public:
    explicit WaitShown(Console& console) : console_(console) {}

    void WaitBegins(const platform::WaitSubject& subject, std::int64_t holder) override;
    void StillWaiting(const platform::WaitSubject& subject, int secondsWaited) override;
    void WaitEnds(const platform::WaitSubject& subject, int secondsWaited,
                  platform::WaitEnd end) override;

  private:
    Console& console_;
    std::int64_t holder_ = 0;
    bool logged_ = false;
};

}  // namespace areaflag
