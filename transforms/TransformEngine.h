#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "transforms/Transform.h"

namespace tovra {

// Computes the text transforms. Stateless and pure: any thread, any number of engines.
// Text is UTF-8; ill-formed sequences read as U+FFFD, so every result is valid UTF-8.
// Nothing throws; absent means the transform cannot be applied to that text.
class TransformEngine {
public:
    std::optional<std::string> apply(Transform transform, std::string_view text) const;

    // Pretty-printed JSON (sorted keys, two-space indent, " : ", "\/" for a solidus); absent when
    // the text is not JSON, nests deeper than 512 levels or would print beyond 256 MiB.
    static std::optional<std::string> jsonPretty(std::string_view text);
    // The link without its tracking parameters; text that is no URL, or has no query, comes
    // back unchanged.
    static std::string stripTracking(std::string_view text);
};

}  // namespace tovra
