#pragma once
#include <filesystem>

namespace tovra::test {

// Leaves at `path` what a killed program leaves of its local server: a bound socket file
// that nobody listens on. True when the file is there.
bool leaveBoundSocket(const std::filesystem::path& path);

}  // namespace tovra::test
