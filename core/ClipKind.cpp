/*
 * Translates clip kinds to their stored names and back. The way back compares against rawValue for
 * each entry of ClipKinds::allCases, so a new kind needs both a case here and an entry there, or
 * its stored name won't decode.
 */
#include "core/ClipKind.h"

namespace tovra {

std::string_view rawValue(ClipKind kind) {
    switch (kind) {
    case ClipKind::text: return "text";
    case ClipKind::richText: return "richText";
    case ClipKind::link: return "link";
    case ClipKind::email: return "email";
    case ClipKind::video: return "video";
    case ClipKind::image: return "image";
    case ClipKind::file: return "file";
    case ClipKind::code: return "code";
    case ClipKind::color: return "color";
    case ClipKind::svg: return "svg";
    case ClipKind::screenshot: return "screenshot";
    }
    // Reached only by a value outside the enumerators, such as a bad cast.
    return "text";
}

std::optional<ClipKind> clipKindFromRawValue(std::string_view raw) {
    for (ClipKind kind : ClipKinds::allCases) {
        if (rawValue(kind) == raw) return kind;
    }
    return std::nullopt;
}

InvalidClipKind::InvalidClipKind(const std::string& raw)
    : std::invalid_argument("not a clip kind: \"" + raw + "\"") {}

ClipKind decodeClipKind(std::string_view raw) {
    if (auto kind = clipKindFromRawValue(raw)) return *kind;
    throw InvalidClipKind(std::string(raw));
}

}  // namespace tovra
