#pragma once
// Ends the test program when a test runs past its deadline: a test of something that may hang
// (a deadlock, a wait without end) then fails with a message at once, teardown included,
// instead of holding the whole run until the runner's timeout.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tovra::test {

class Watchdog {
public:
    // Aborts the process with `what` unless destroyed within `limit`.
    Watchdog(std::chrono::milliseconds limit, std::string what);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

}  // namespace tovra::test
