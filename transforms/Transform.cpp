/*
 * Maps each transform to its identifier and its menu title, and an identifier back to its
 * transform. The reverse lookup compares against the same identifiers, so the two directions
 * cannot drift apart. The comparison operators use these strings too, so changing one changes both
 * what is accepted and how transforms sort.
 */
#include "transforms/Transform.h"

namespace tovra {

std::string_view rawValue(Transform transform) {
    switch (transform) {
    case Transform::uppercase: return "uppercase";
    case Transform::lowercase: return "lowercase";
    case Transform::capitalize: return "capitalize";
    case Transform::trim: return "trim";
    case Transform::slugify: return "slugify";
    case Transform::base64Encode: return "base64Encode";
    case Transform::base64Decode: return "base64Decode";
    case Transform::urlEncode: return "urlEncode";
    case Transform::urlDecode: return "urlDecode";
    case Transform::jsonPretty: return "jsonPretty";
    case Transform::sha256Hex: return "sha256Hex";
    case Transform::stripTracking: return "stripTracking";
    }
    // Reached only by a value outside the enumerators, which then also compares as equal in order
    // to uppercase.
    return "uppercase";
}

std::string_view title(Transform transform) {
    switch (transform) {
    case Transform::uppercase: return "UPPERCASE";
    case Transform::lowercase: return "lowercase";
    case Transform::capitalize: return "Capitalize";
    case Transform::trim: return "Trim Whitespace";
    case Transform::slugify: return "Slugify";
    case Transform::base64Encode: return "Base64 Encode";
    case Transform::base64Decode: return "Base64 Decode";
    case Transform::urlEncode: return "URL Encode";
    case Transform::urlDecode: return "URL Decode";
    case Transform::jsonPretty: return "Pretty-print JSON";
    case Transform::sha256Hex: return "SHA-256";
    case Transform::stripTracking: return "Strip Tracking Params";
    }
    return "";
}

std::optional<Transform> transformFromRawValue(std::string_view raw) {
    // Searches the list of cases, not the enum itself, so a new transform has to be added to that
    // list to be found.
    for (Transform transform : Transforms::allCases) {
        if (rawValue(transform) == raw) return transform;
    }
    return std::nullopt;
}

}  // namespace tovra
