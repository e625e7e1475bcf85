#pragma once
// Basic value aliases shared by every layer.
#include <chrono>
#include <cstdint>
#include <vector>

namespace tovra {

using Bytes = std::vector<std::uint8_t>;
// A point in time. The vault stores it with millisecond precision.
using Timestamp = std::chrono::system_clock::time_point;

}  // namespace tovra
