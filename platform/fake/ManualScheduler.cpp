/*
 * Keeps timers in a map ordered by id; advance() repeatedly picks the earliest one due, moves the
 * shared clock to its due time and runs its callback, until nothing is due by the target. Each
 * round searches the map afresh, so timers that callbacks add or cancel are taken into account.
 */
#include "platform/fake/ManualScheduler.h"

#include <algorithm>
#include <utility>

namespace tovra {

Scheduler::TimerID ManualScheduler::add(std::chrono::nanoseconds interval, bool repeating,
                                        std::function<void()> fn) {
    const TimerID id = nextID_++;
    // A negative delay makes the timer due now, while the interval is stored and recorded as
    // given.
    const auto delay = std::max(interval, std::chrono::nanoseconds{0});
    timers_.emplace(id, Timer{clock_.monotonicNow() + delay, interval, repeating,
                              std::make_shared<std::function<void()>>(std::move(fn)), 0});
    requests_.push_back(Request{id, interval, repeating});
    return id;
}

Scheduler::TimerID ManualScheduler::scheduleRepeating(std::chrono::nanoseconds interval,
                                                      std::function<void()> tick) {
    return add(interval, true, std::move(tick));
}

Scheduler::TimerID ManualScheduler::scheduleOnce(std::chrono::nanoseconds delay,
                                                 std::function<void()> fire) {
    return add(delay, false, std::move(fire));
}

void ManualScheduler::cancel(TimerID id) {
    if (timers_.erase(id) != 0) ++cancellations_;
}

void ManualScheduler::advance(std::chrono::nanoseconds by) {
    const auto target = clock_.monotonicNow() + std::max(by, std::chrono::nanoseconds{0});
    const std::uint64_t pass = ++pass_;
    for (;;) {
        // The earliest due timer not yet fired in this pass when it never waits between ticks.
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            const Timer& t = it->second;
            if (t.due > target) continue;
            if (t.repeating && t.interval.count() <= 0 && t.lastFiredPass == pass) continue;
            // The strict comparison keeps the lower id on a tie, and ids rise with each add().
            if (next == timers_.end() || t.due < next->second.due) next = it;
        }
        if (next == timers_.end()) break;

        Timer& timer = next->second;
        if (timer.due > clock_.monotonicNow()) clock_.advance(timer.due - clock_.monotonicNow());
        const auto callback = timer.callback;  // survives the callback cancelling its own timer
        if (timer.repeating) {
            timer.lastFiredPass = pass;
            // Counted from the old due time: a 10 ms timer started at 0 and advanced by 35 ms
            // fires at 10, 20 and 30, then is due at 40.
            if (timer.interval.count() > 0) timer.due += timer.interval;
        } else {
            // Erased before the callback runs, so inside it isActive() is already false for this
            // timer and cancelling it counts nothing.
            timers_.erase(next);
        }
        ++firings_;
        (*callback)();
    }
    if (target > clock_.monotonicNow()) clock_.advance(target - clock_.monotonicNow());
}

}  // namespace tovra
