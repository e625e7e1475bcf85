#pragma once
#include <optional>
#include <string_view>

namespace tovra {

enum class ScreenEdge { top, bottom, left, right };

std::string_view rawValue(ScreenEdge edge);
// Exact, case-sensitive match of "top", "bottom", "left" or "right".
std::optional<ScreenEdge> screenEdgeFromRawValue(std::string_view raw);

}  // namespace tovra
