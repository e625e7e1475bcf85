#pragma once
// Waiting in tests: the event loop keeps running (so clipboard owners, child processes and
// timers are served) until a condition holds or the deadline passes. No fixed sleeps.
#include <chrono>
#include <functional>

namespace tovra::test {

// True as soon as `condition` holds; false once `deadline` has passed without it holding.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline);

}  // namespace tovra::test
