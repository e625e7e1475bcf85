#pragma once
#include <cstdlib>
#include <optional>
#include <string>

namespace tovra {

// The environment variable `name`, or nothing when it is unset (an empty value is a value).
inline std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace tovra
