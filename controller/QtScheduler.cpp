/*
 * Runs callbacks on Qt timers kept in a map by id. Both kinds of schedule go through add(), and an
 * id's presence in the map decides whether its callback may still run.
 */
#include "controller/QtScheduler.h"

#include <QTimer>

#include <algorithm>
#include <climits>
#include <memory>

namespace tovra {
namespace {

int toMilliseconds(std::chrono::nanoseconds interval) {
    if (interval.count() <= 0) return 0;
    // Round up, so a timer never fires before its time.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(interval).count();
    // Rounding up turns 1.2 ms into 2 ms. Longer waits than an int can hold, about 24.8 days, are
    // cut to that maximum.
    return static_cast<int>(std::min<std::int64_t>(ms, INT_MAX));
}

}  // namespace

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) {}

QtScheduler::~QtScheduler() {
    for (auto& [id, timer] : timers_) {
        timer->stop();
        delete timer;
    }
}

Scheduler::TimerID QtScheduler::scheduleRepeating(std::chrono::nanoseconds interval, std::function<void()> tick) {
    return add(interval, true, std::move(tick));
}

Scheduler::TimerID QtScheduler::scheduleOnce(std::chrono::nanoseconds delay, std::function<void()> fire) {
    return add(delay, false, std::move(fire));
}

// An unknown id, or one already fired or cancelled, is ignored.
void QtScheduler::cancel(TimerID id) {
    const auto it = timers_.find(id);
    if (it == timers_.end()) return;
    QTimer* timer = it->second;
    timers_.erase(it);
    timer->stop();
    // The timer may be the one whose callback is running right now.
    timer->deleteLater();
}

Scheduler::TimerID QtScheduler::add(std::chrono::nanoseconds interval, bool repeating,
                                    std::function<void()> callback) {
    // Ids count upwards and are not reused on cancellation, so a stale id cannot cancel a newer
    // timer.
    const TimerID id = nextID_++;
    auto* timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeating);
    timer->setInterval(toMilliseconds(interval));
    auto shared = std::make_shared<std::function<void()>>(std::move(callback));
    connect(timer, &QTimer::timeout, this, [this, id, repeating, shared] {
        if (timers_.find(id) == timers_.end()) return;  // cancelled while the event was queued
        // A one-shot leaves the map before its callback runs, so cancelling its own id from inside
        // the callback does nothing.
        if (!repeating) cancel(id);
        (*shared)();
    });
    timers_.emplace(id, timer);
    timer->start();
    return id;
}

}  // namespace tovra
