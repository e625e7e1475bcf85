/*
 * Drives timers by hand: the scheduler moves a manual clock and runs callbacks from within
 * advance, so the tests need no real waiting. Callbacks see the clock at their own due time, and
 * may change the set of timers while it is being worked through. The last test covers the clock
 * alone, whose wall time can be set apart from its monotonic time.
 */
#include "platform/fake/ManualScheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovra {
namespace {

using std::chrono::milliseconds;

TEST(ManualSchedulerTest, FiresInDueOrderWithTheClockAtEachDueTime) {
    ManualClock clock;
    ManualScheduler scheduler(clock);
    const auto start = clock.monotonicNow();
    std::vector<std::pair<std::string, milliseconds>> log;
    auto at = [&] { return std::chrono::duration_cast<milliseconds>(clock.monotonicNow() - start); };

    scheduler.scheduleRepeating(milliseconds{200}, [&] { log.emplace_back("poll", at()); });
    scheduler.scheduleOnce(milliseconds{300}, [&] { log.emplace_back("once", at()); });
    // Stops 1 ms before the first poll. The next step ends at 199 + 401 = 600 ms, exactly when the
    // third poll is due, so a timer due at the end of a step still fires.
    scheduler.advance(milliseconds{199});
    EXPECT_TRUE(log.empty());
    scheduler.advance(milliseconds{401});

    const std::vector<std::pair<std::string, milliseconds>> expected{
        {"poll", milliseconds{200}}, {"once", milliseconds{300}},
        {"poll", milliseconds{400}}, {"poll", milliseconds{600}}};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(at(), milliseconds{600});
    EXPECT_EQ(scheduler.activeTimerCount(), 1U);  // the one-shot is spent
}

TEST(ManualSchedulerTest, CallbacksMayCancelAndSchedule) {
    ManualClock clock;
    ManualScheduler scheduler(clock);
    int ticks = 0;
    int followUps = 0;
    // Captured by reference, because the id is known only once scheduleRepeating returns.
    Scheduler::TimerID self = 0;
    self = scheduler.scheduleRepeating(milliseconds{100}, [&] {
        ++ticks;
        scheduler.cancel(self);
        // Due at 100 + 50 = 150 ms, inside the same advance, so it must fire without another call.
        scheduler.scheduleOnce(milliseconds{50}, [&] { ++followUps; });
    });
    scheduler.advance(milliseconds{1000});
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(followUps, 1);
    EXPECT_FALSE(scheduler.isActive(self));
    EXPECT_EQ(scheduler.activeTimerCount(), 0U);

    scheduler.cancel(self);  // spent id: ignored
    scheduler.cancel(12345);
    // Three cancel calls were made, but only the one that met an active timer counts.
    EXPECT_EQ(scheduler.cancellations(), 1);
}

TEST(ManualSchedulerTest, ZeroIntervalFiresOncePerAdvanceAndNeverDuringScheduling) {
    ManualClock clock;
    ManualScheduler scheduler(clock);
    int ticks = 0;
    scheduler.scheduleRepeating(milliseconds{0}, [&] { ++ticks; });
    EXPECT_EQ(ticks, 0);
    scheduler.advance(milliseconds{500});
    // The clock stands still here, yet the timer fires once more: one tick per pass, not an
    // endless loop.
    scheduler.runDue();
    EXPECT_EQ(ticks, 2);
}

TEST(ManualClockTest, AdvanceMovesBothClocksAndWallTimeCanJumpAlone) {
    ManualClock clock;
    const auto wall = clock.now();
    const auto mono = clock.monotonicNow();
    clock.advance(milliseconds{1500});
    EXPECT_EQ(clock.now() - wall, milliseconds{1500});
    EXPECT_EQ(clock.monotonicNow() - mono, milliseconds{1500});
    clock.setWallTime(wall);
    EXPECT_EQ(clock.now(), wall);
    EXPECT_EQ(clock.monotonicNow() - mono, milliseconds{1500});
}

}  // namespace
}  // namespace tovra
