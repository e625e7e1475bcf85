#pragma once
// Internal to the transforms: the byte-exact pretty-printed JSON style.
#include <optional>
#include <string>
#include <string_view>

namespace tovra::transforms {

inline constexpr int maxJsonDepth = 512;
inline constexpr std::size_t maxPrettyJsonBytes = std::size_t{256} << 20;

// Parses any JSON value (a bare string, number, boolean or null included) and writes it back:
// two spaces per level, one member or element per line, " : " between key and value, keys in
// code-point order, "/" written as "\/", other control characters as short escapes or
// \u00xx, everything else as UTF-8. An empty container keeps its blank line ("{\n\n}").
// Absent on a parse error, nesting beyond maxJsonDepth or output beyond maxPrettyJsonBytes.
std::optional<std::string> prettyPrintJson(std::string_view text);

}  // namespace tovra::transforms
