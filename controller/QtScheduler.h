#pragma once
#include <QObject>

#include <map>

#include "platform/Scheduler.h"

class QTimer;

namespace tovra {

// Scheduler over precise QTimers on the thread that owns the object (the main thread).
// Intervals beyond QTimer's range (about 24 days) are capped there. Destroying the scheduler
// cancels every timer.
class QtScheduler final : public QObject, public Scheduler {
public:
    explicit QtScheduler(QObject* parent = nullptr);
    ~QtScheduler() override;

    TimerID scheduleRepeating(std::chrono::nanoseconds interval, std::function<void()> tick) override;
    TimerID scheduleOnce(std::chrono::nanoseconds delay, std::function<void()> fire) override;
    void cancel(TimerID id) override;

    std::size_t activeTimerCount() const { return timers_.size(); }

private:
    TimerID add(std::chrono::nanoseconds interval, bool repeating, std::function<void()> callback);

    std::map<TimerID, QTimer*> timers_;
    TimerID nextID_ = 1;
};

}  // namespace tovra
