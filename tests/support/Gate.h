#pragma once
// A switch that holds the threads calling pass() while it is closed: a slow disk, a user still
// looking at a prompt, a write that takes long. Thread-safe.
#include <condition_variable>
#include <mutex>

namespace tovra::test {

class Gate {
public:
    void close() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    void pass() {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        --waiting_;
        ++passed_;
    }
    int waiting() const {
        std::lock_guard lock(mutex_);
        return waiting_;
    }
    int passed() const {
        std::lock_guard lock(mutex_);
        return passed_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    int waiting_ = 0;
    int passed_ = 0;
};

}  // namespace tovra::test
