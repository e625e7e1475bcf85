#pragma once
#include <chrono>

#include "platform/Clock.h"

namespace tovra {

// A clock that moves only when told. Wall and monotonic time advance together.
// Main thread only.
class ManualClock final : public Clock {
public:
    // Starts at an arbitrary fixed wall time (2024-01-01 00:00:00 UTC) so runs are reproducible.
    ManualClock();
    explicit ManualClock(Timestamp start);

    Timestamp now() const override { return wall_; }
    std::chrono::steady_clock::time_point monotonicNow() const override { return monotonic_; }

    void advance(std::chrono::nanoseconds by);
    // Sets the wall time only (the user changing the system clock); monotonic time stays.
    void setWallTime(Timestamp wall) { wall_ = wall; }

private:
    Timestamp wall_;
    std::chrono::steady_clock::time_point monotonic_{};
};

}  // namespace tovra
