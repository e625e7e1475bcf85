/*
 * Moves wall and monotonic time by one duration, each cast to its own clock's tick, which drops
 * any finer remainder.
 */
#include "platform/fake/ManualClock.h"

namespace tovra {

ManualClock::ManualClock() : ManualClock(Timestamp{std::chrono::seconds{1'704'067'200}}) {}

ManualClock::ManualClock(Timestamp start) : wall_(start) {}

void ManualClock::advance(std::chrono::nanoseconds by) {
    wall_ += std::chrono::duration_cast<Timestamp::duration>(by);
    monotonic_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(by);
}

}  // namespace tovra
