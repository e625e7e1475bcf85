#pragma once
#include <cstddef>
#include <functional>
#include <vector>

namespace tovra {

// Work in flight that others wait for (the stores a quit or a wipe lets finish, the wipes a
// quit lets finish), and the one list of those who wait. A QFuture has one continuation in
// Qt 6.4, so waiting by attaching to the work's futures would let a second waiter silently
// replace the first: here every waiter runs, once, when the last task has ended, tasks begun
// meanwhile included. Main thread only; plain C++.
class RunningTasks {
public:
    RunningTasks() = default;
    RunningTasks(const RunningTasks&) = delete;
    RunningTasks& operator=(const RunningTasks&) = delete;

    // Enters a task; the returned call ends it. Calling it again does nothing. It must not be
    // called after this object is gone.
    std::function<void()> begin();

    bool empty() const { return running_ == 0; }
    std::size_t size() const { return running_; }

    // Runs `then` once no task is running: at once when none is, otherwise when the last one
    // ends. A waiter that starts a task holds the waiters after it until that task ends too.
    void whenEmpty(std::function<void()> then);

private:
    void ended();

    std::size_t running_ = 0;
    std::vector<std::function<void()>> waiters_;
};

}  // namespace tovra
