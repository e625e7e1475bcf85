/*
 * Counts tasks in flight and holds callbacks back until the count is zero again. The call handed
 * out by begin() leads to ended(), which releases the waiters in the order they came.
 */
#include "controller/RunningTasks.h"

#include <memory>
#include <utility>

namespace tovra {

std::function<void()> RunningTasks::begin() {
    ++running_;
    // Shared by copies of the returned function, so together they end the task once.
    auto done = std::make_shared<bool>(false);
    return [this, done] {
        if (*done) return;
        *done = true;
        ended();
    };
}

void RunningTasks::whenEmpty(std::function<void()> then) {
    if (empty()) {
        then();
        return;
    }
    waiters_.push_back(std::move(then));
}

void RunningTasks::ended() {
    --running_;
    if (running_ > 0) return;
    std::vector<std::function<void()>> waiting;
    // Emptied before any waiter runs: one that calls whenEmpty() from inside this loop then
    // appends to a fresh list, not the one being walked.
    waiting.swap(waiters_);
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        if (!empty()) {
            // An earlier waiter started a task: the rest wait for it as well.
            for (std::size_t j = i; j < waiting.size(); ++j) waiters_.push_back(std::move(waiting[j]));
            return;
        }
        waiting[i]();
    }
}

}  // namespace tovra
