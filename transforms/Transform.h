#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace tovra {

// The text transforms a user can apply to a clip's text before pasting it. The raw value is
// also the identifier; lists follow the declaration order.
enum class Transform {
    uppercase,
    lowercase,
    capitalize,
    trim,
    slugify,
    base64Encode,
    base64Decode,
    urlEncode,
    urlDecode,
    jsonPretty,
    sha256Hex,
    stripTracking,
};

namespace Transforms {
inline constexpr std::array<Transform, 12> allCases{
    Transform::uppercase,    Transform::lowercase,    Transform::capitalize, Transform::trim,
    Transform::slugify,      Transform::base64Encode, Transform::base64Decode, Transform::urlEncode,
    Transform::urlDecode,    Transform::jsonPretty,   Transform::sha256Hex,  Transform::stripTracking};
}  // namespace Transforms

std::string_view rawValue(Transform transform);
inline std::string_view id(Transform transform) { return rawValue(transform); }
// The name shown in menus and the action palette.
std::string_view title(Transform transform);
// Exact, case-sensitive match of one of the twelve identifiers; anything else is absent.
std::optional<Transform> transformFromRawValue(std::string_view raw);

// Transforms order by their identifiers.
inline bool operator<(Transform a, Transform b) { return rawValue(a) < rawValue(b); }
inline bool operator>(Transform a, Transform b) { return b < a; }
inline bool operator<=(Transform a, Transform b) { return !(b < a); }
inline bool operator>=(Transform a, Transform b) { return !(a < b); }

}  // namespace tovra
