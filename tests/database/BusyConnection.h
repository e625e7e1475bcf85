#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "database/Connection.h"

namespace tovra::test {

// Keeps a connection busy on another thread: `body` runs inside the transaction `lease` opens
// (a read or a write of the pool), which then stays open until release() or the end of scope.
class BusyConnection {
public:
    using Body = std::function<void(Connection&)>;
    BusyConnection(std::function<void(const Body&)> lease, Body body = {}) {
        thread_ = std::thread([this, lease, body] {
            lease([&](Connection& c) {
                if (body) body(c);
                std::unique_lock lock(mutex_);
                inside_ = true;
                changed_.notify_all();
                changed_.wait_for(lock, std::chrono::seconds(10), [&] { return released_; });
            });
        });
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return inside_; });
    }
    ~BusyConnection() { release(); }

    bool inside() {
        std::lock_guard lock(mutex_);
        return inside_;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool inside_ = false, released_ = false;
    std::thread thread_;
};

}  // namespace tovra::test
