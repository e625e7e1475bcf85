/*
 * Checks under a running event loop that QtScheduler fires one-shot timers once, repeats the
 * others until they are cancelled and forgets spent ones. Callbacks run while QTest::qWaitFor
 * spins the loop. Where silence has to be shown, a later one-shot probe bounds the wait.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "controller/QtScheduler.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;

TEST(QtScheduler, FiresOnceRepeatsAndStopsWhenCancelled) {
    QtScheduler scheduler;
    int once = 0;
    int ticks = 0;
    scheduler.scheduleOnce(0ms, [&] { ++once; });
    const auto repeating = scheduler.scheduleRepeating(1ms, [&] { ++ticks; });
    EXPECT_EQ(once, 0) << "never inside the call that scheduled it";

    ASSERT_TRUE(QTest::qWaitFor([&] { return once == 1 && ticks >= 3; }, 10000));
    EXPECT_EQ(scheduler.activeTimerCount(), 1u) << "a one-shot timer is spent after firing";

    scheduler.cancel(repeating);
    const int atCancel = ticks;
    int probe = 0;
    // 20 ms leaves room for many 1 ms ticks, so a timer that survived the cancel would push ticks
    // past atCancel.
    scheduler.scheduleOnce(20ms, [&] { ++probe; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe == 1; }, 10000));
    EXPECT_EQ(ticks, atCancel);
    EXPECT_EQ(once, 1);
    scheduler.cancel(repeating);  // spent ids are ignored
    scheduler.cancel(9999);
}

TEST(QtScheduler, ACallbackMayCancelItsOwnTimer) {
    QtScheduler scheduler;
    int ticks = 0;
    // Declared before the lambda, which captures it by reference and reads it after the
    // assignment, once the event loop runs.
    Scheduler::TimerID id = 0;
    id = scheduler.scheduleRepeating(1ms, [&] {
        ++ticks;
        scheduler.cancel(id);
    });
    int probe = 0;
    scheduler.scheduleOnce(30ms, [&] { ++probe; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe == 1; }, 10000));
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(scheduler.activeTimerCount(), 0u);
}

}  // namespace
}  // namespace tovra
