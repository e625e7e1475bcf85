#pragma once
#include <chrono>
#include <cstdint>
#include <functional>

namespace tovra {

// Timers on the main thread's event loop (on Linux a QTimer each).
//
// Thread: call from the main thread only; callbacks run on the main thread, never inside
// the call that scheduled them.
// Ownership: owned by the composition root. Whoever schedules a timer cancels it before
// anything its callback touches is destroyed.
// Errors: nothing throws.
class Scheduler {
public:
    // Names one scheduled timer; 0 never names one.
    using TimerID = std::uint64_t;

    virtual ~Scheduler() = default;

    // Calls `tick` every `interval` until cancelled.
    virtual TimerID scheduleRepeating(std::chrono::nanoseconds interval, std::function<void()> tick) = 0;

    // Calls `fire` once, `delay` from now, unless cancelled before.
    virtual TimerID scheduleOnce(std::chrono::nanoseconds delay, std::function<void()> fire) = 0;

    // After cancel returns the callback is never called again (a call in progress, e.g. the
    // callback cancelling its own timer, finishes normally). Unknown or spent ids are ignored.
    virtual void cancel(TimerID id) = 0;
};

}  // namespace tovra
