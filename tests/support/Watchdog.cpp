/*
 * Runs a timer thread that sleeps on a condition variable until the destructor sets finished_ or
 * the limit passes.
 */
#include "tests/support/Watchdog.h"

#include <cstdio>
#include <cstdlib>

namespace tovra::test {

Watchdog::Watchdog(std::chrono::milliseconds limit, std::string what) {
    thread_ = std::thread([this, limit, what = std::move(what)] {
        std::unique_lock lock(mutex_);
        // The predicate covers spurious wakeups and a destructor that ran before this wait began.
        if (done_.wait_for(lock, limit, [this] { return finished_; })) return;
        std::fprintf(stderr, "Watchdog: %s did not finish within %lld ms\n", what.c_str(),
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::abort();
    });
}

Watchdog::~Watchdog() {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    done_.notify_all();
    thread_.join();
}

}  // namespace tovra::test
