#pragma once
#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tovra {

// The kind of a clip. The raw values are what the vault stores; the order is the
// order of every list built from the kinds.
enum class ClipKind { text, richText, link, email, video, image, file, code, color, svg, screenshot };

namespace ClipKinds {
inline constexpr std::array<ClipKind, 11> allCases{
    ClipKind::text, ClipKind::richText, ClipKind::link,  ClipKind::email,
    ClipKind::video, ClipKind::image,   ClipKind::file,  ClipKind::code,
    ClipKind::color, ClipKind::svg,     ClipKind::screenshot};
}  // namespace ClipKinds

std::string_view rawValue(ClipKind kind);
// Exact, case-sensitive match of one of the eleven raw values; anything else is absent.
std::optional<ClipKind> clipKindFromRawValue(std::string_view raw);

// Thrown when a serialised kind names no kind.
class InvalidClipKind : public std::invalid_argument {
public:
    explicit InvalidClipKind(const std::string& raw);
};
// Decoding a serialised kind: unlike clipKindFromRawValue, an unknown text is an error.
ClipKind decodeClipKind(std::string_view raw);

}  // namespace tovra
