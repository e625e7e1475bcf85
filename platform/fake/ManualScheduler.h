#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/Scheduler.h"
#include "platform/fake/ManualClock.h"

namespace tovra {

// Timers driven by a ManualClock: nothing fires until the test advances time, and then every
// due callback runs in due-time order (ties in scheduling order) with the clock set to its
// due time. Callbacks may schedule and cancel timers. Main thread only.
class ManualScheduler final : public Scheduler {
public:
    explicit ManualScheduler(ManualClock& clock) : clock_(clock) {}

    struct Request {
        TimerID id;
        std::chrono::nanoseconds interval;
        bool repeating;
    };

    // Scheduler
    TimerID scheduleRepeating(std::chrono::nanoseconds interval, std::function<void()> tick) override;
    TimerID scheduleOnce(std::chrono::nanoseconds delay, std::function<void()> fire) override;
    void cancel(TimerID id) override;

    // Moves the clock forward by `by`, firing what falls due on the way. A repeating timer
    // with a zero or negative interval fires once per call, like an idle timer once per
    // pass of an event loop.
    void advance(std::chrono::nanoseconds by);
    // Fires what is due now without moving the clock.
    void runDue() { advance(std::chrono::nanoseconds{0}); }

    // Recording.
    std::size_t activeTimerCount() const { return timers_.size(); }
    bool isActive(TimerID id) const { return timers_.count(id) != 0; }
    const std::vector<Request>& requests() const { return requests_; }
    int cancellations() const { return cancellations_; }
    int firings() const { return firings_; }

private:
    struct Timer {
        std::chrono::steady_clock::time_point due;
        std::chrono::nanoseconds interval;
        bool repeating;
        std::shared_ptr<std::function<void()>> callback;
        std::uint64_t lastFiredPass = 0;
    };

    TimerID add(std::chrono::nanoseconds interval, bool repeating, std::function<void()> fn);

    ManualClock& clock_;
    std::map<TimerID, Timer> timers_;
    std::vector<Request> requests_;
    TimerID nextID_ = 1;
    std::uint64_t pass_ = 0;
    int cancellations_ = 0;
    int firings_ = 0;
};

}  // namespace tovra
