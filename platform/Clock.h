#pragma once
#include <chrono>

#include "core/Types.h"

namespace tovra {

// Time as the engines read it, so tests can set it.
//
// Thread: any thread (the system implementation is stateless; fakes are main-thread only).
// Ownership: owned by the composition root. Errors: nothing throws.
class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock time, for the timestamps stored with clips.
    virtual Timestamp now() const = 0;
    // Monotonic time, for waits and deadlines.
    virtual std::chrono::steady_clock::time_point monotonicNow() const = 0;
};

// The real clocks of the system.
class SystemClock final : public Clock {
public:
    Timestamp now() const override { return std::chrono::system_clock::now(); }
    std::chrono::steady_clock::time_point monotonicNow() const override {
        return std::chrono::steady_clock::now();
    }
};

}  // namespace tovra
