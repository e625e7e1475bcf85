/*
 * Feeds a locked queue to one worker thread, which sleeps until there is a job or a stop request.
 */
#include "crypto/SerialExecutor.h"

namespace tovra {

// The worker may start at once, so worker_ must stay the last member declared, after the state run
// uses.
SerialExecutor::SerialExecutor() : worker_([this] { run(); }) {}

SerialExecutor::~SerialExecutor() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void SerialExecutor::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void SerialExecutor::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, and everything queued has run
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs with the mutex released, so a job may itself submit more.
        job();  // packaged tasks keep their exceptions for the future
    }
}

}  // namespace tovra
